// Exports of tarnwick.dll beyond the JNI natives: a class, a function and a
// variable that nothing calls or reads, under the names the compiler gives.
#pragma once

#ifdef TARNWICK_BUILDING_DLL
#define TARNWICK_API __declspec(dllexport)
#else
#define TARNWICK_API __declspec(dllimport)
#endif

class TARNWICK_API CTarnwick {
 public:
  CTarnwick();
  CTarnwick& operator=(const CTarnwick&);
};

extern TARNWICK_API int nTarnwick;

TARNWICK_API int fnTarnwick();
