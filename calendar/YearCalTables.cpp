/*
 * Defines the one month-length table that every calendar shares.
 */
#include "YearCalTables.h"

TDaysPerMonth DaysPerMonth;
