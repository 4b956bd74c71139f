// The library must load with glibc 2.17. From glibc 2.34 on the dynamic-loader
// functions live in libc itself under the version GLIBC_2.34, which a build
// here binds by default; libc keeps them under their first versions too, and
// those are what every glibc since then provides. Include this header in
// every source that calls them.
#pragma once

#include <dlfcn.h>

#if defined(__x86_64__)
__asm__(".symver dlopen,dlopen@GLIBC_2.2.5");
__asm__(".symver dlsym,dlsym@GLIBC_2.2.5");
__asm__(".symver dlerror,dlerror@GLIBC_2.2.5");
__asm__(".symver dlclose,dlclose@GLIBC_2.2.5");
#elif defined(__i386__)
__asm__(".symver dlopen,dlopen@GLIBC_2.1");
__asm__(".symver dlsym,dlsym@GLIBC_2.0");
__asm__(".symver dlerror,dlerror@GLIBC_2.0");
__asm__(".symver dlclose,dlclose@GLIBC_2.0");
#else
#error "no glibc 2.17 versions of the dynamic-loader functions are known for this architecture"
#endif
