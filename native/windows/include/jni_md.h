/* Machine-dependent JNI types for 32-bit Windows (MinGW-w64). */
#ifndef JNI_MD_H_WIN32
#define JNI_MD_H_WIN32

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
