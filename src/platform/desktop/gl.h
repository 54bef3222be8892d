/*
 * Provides OpenGL calls as namespace-level function pointers, so gl::Clear(...) reads like a
 * function but goes through a variable. One macro list drives the declarations here and both the
 * definitions and the loader in the source file, which keeps the three in step. load() has to
 * succeed with a context current before any pointer is called, because they start out null. The
 * set is shared by the whole process, and loading again overwrites it.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded through SDL
// once a context exists (no system GL header declares core functions).

#include <GL/glcorearb.h>

#include <string>

namespace vk::gl {

// The caller passes a macro X taking a type and a name, and the list applies it to each pair. The
// name leaves out the "gl" prefix, which the loader puts back: X(PFNGLCLEARPROC, Clear) gives a
// variable gl::Clear filled from "glClear". To use another entry point, add one line here. It then
// becomes mandatory, since load() fails when a listed function is missing, so list just what the
// context is sure to offer. Lines before the last need their closing backslash, and a // comment
// inside would swallow the rest of the list, because lines are joined before comments are removed.
#define VK_GL_FUNCTIONS(X)                                                         \
    X(PFNGLGETSTRINGPROC, GetString)                                               \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                           \
    X(PFNGLGETERRORPROC, GetError)                                                 \
    X(PFNGLENABLEPROC, Enable)                                                     \
    X(PFNGLDISABLEPROC, Disable)                                                   \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                               \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                               \
    X(PFNGLCULLFACEPROC, CullFace)                                                 \
    X(PFNGLFRONTFACEPROC, FrontFace)                                               \
    X(PFNGLVIEWPORTPROC, Viewport)                                                 \
    X(PFNGLSCISSORPROC, Scissor)                                                   \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                             \
    X(PFNGLCLEARPROC, Clear)                                                       \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                           \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                             \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                             \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                             \
    X(PFNGLFINISHPROC, Finish)                                                     \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                           \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                             \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                       \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                     \
    X(PFNGLCREATESHADERPROC, CreateShader)                                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                               \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                               \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                               \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                               \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                               \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                               \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                             \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                             \
    X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                             \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                   \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                       \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                         \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                             \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                             \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                     \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                           \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                           \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// With extern this header declares the variables without creating them, so many source files can
// include it and still share one set. Without it, two files including the header would each define
// gl::Clear and the link would fail on the duplicates.
#define VK_GL_DECLARE(type, name) extern type name;
// Expands to one declaration per entry, such as extern PFNGLCLEARPROC Clear; inside vk::gl. Being
// in a namespace, the short names do not clash with the prototypes or types of the GL header. The
// helper macro is undefined right after use, so it does not spread into files that include this
// one.
VK_GL_FUNCTIONS(VK_GL_DECLARE)
#undef VK_GL_DECLARE

// Loads every entry point from the current context; false with `error`
// naming the first one missing.
bool load(std::string& error);

}  // namespace vk::gl
