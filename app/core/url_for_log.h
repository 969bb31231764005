#pragma once

#include <QString>

// A URL as log lines show it: the value of every "api_key" query parameter is replaced by
// "***", so that the key never reaches the console. Works on any text: one that does not
// parse as a URL, or an error text that quotes one.
QString urlForLog(const QString& url);
