#include "YearCal.h"

void TVkYearCal::MouseDown(TMouseButton, TShiftState, std::int16_t, std::int16_t) {}
void TVkYearCal::MouseUp(TMouseButton, TShiftState, std::int16_t, std::int16_t) {}
void TVkYearCal::Click() {}
void TVkYearCal::DblClick() {}
