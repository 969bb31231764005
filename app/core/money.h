#pragma once

#include <QString>

// An amount as shown to the user: "$", a minus sign when the shown amount is below zero,
// the integer digits without grouping and, for `decimals` above zero, "." and that many
// decimals. Halves round away from zero, judged on the exact value the double holds
// (1.005 is held as 1.00499999..., so it shows as $1.00).
QString formatMoney(double amount, int decimals);
