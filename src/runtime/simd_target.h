// The instruction sets our vector paths are compiled for, named once. A vector
// routine carries one of these attributes and is only called after Cpu() has
// said the processor has the set (see kernel_path.h); the rest of the program
// is built for plain x86-64.
#pragma once

#if !defined(__x86_64__)
#error \
    "Orvane's vector paths are written with x86-64 intrinsics; other processors are not supported"
#endif

#include <immintrin.h>

// AVX2 with FMA3: what CpuFeatures::avx2_fma promises.
#define ORVANE_TARGET_AVX2 __attribute__((target("avx2,fma")))
// AVX-512 F and VL on top of that: what CpuFeatures::avx512 promises.
#define ORVANE_TARGET_AVX512 __attribute__((target("avx512f,avx512vl,avx2,fma")))
