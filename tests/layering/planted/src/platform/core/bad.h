#pragma once
// A planted wrong-way include: the layering check must refuse it.
#include "platform/media/ui.h"
