#pragma once

#include "Colors.h"

using yearcal::RgbColor;
using yearcal::SystemColor;
