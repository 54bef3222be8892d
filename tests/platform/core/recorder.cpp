/*
 * Registers the journal-writing test component for the whole test program.
 */
#include "recorder.h"

using vk::test::Recorder;
VK_REGISTER_COMPONENT(Recorder)
