/*
 * Defines one function pointer per entry of VK_GL_FUNCTIONS, null until load() fills it from the
 * current context.
 */
#include "platform/desktop/gl.h"

#include <SDL.h>

namespace vk::gl {

#define VK_GL_DEFINE(type, name) type name = nullptr;
VK_GL_FUNCTIONS(VK_GL_DEFINE)
#undef VK_GL_DEFINE

bool load(std::string& error) {
// Returns at the first missing name, so pointers later in the list keep their earlier value.
#define VK_GL_LOAD(type, name)                                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));          \
    if (!name) {                                                                \
        error = "OpenGL function gl" #name " is missing";                       \
        return false;                                                           \
    }
    VK_GL_FUNCTIONS(VK_GL_LOAD)
#undef VK_GL_LOAD
    return true;
}

}  // namespace vk::gl
