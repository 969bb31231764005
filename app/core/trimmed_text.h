#pragma once

#include <QString>

// Removes white space at both ends: every character Unicode counts as white space, and the
// byte-order mark U+FEFF (the zero-width no-break space that pasted texts sometimes carry),
// which QString::trimmed() leaves.
QString trimmedWhiteSpace(const QString& text);
