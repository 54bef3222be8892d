#pragma once
// The font set lives with the widgets, so text is measured the same way
// headless; the renderer draws what it sets.
#include "platform/media/font.h"
