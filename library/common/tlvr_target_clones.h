// The attribute that builds a routine twice, for the x86-64-v3 vector units
// and for any x86-64, the loader choosing one when the program starts. The
// thread sanitizer's runtime is not running yet when the loader calls the
// chooser, which it instruments, so builds with it take the plain routine.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define TLVR_TARGET_CLONES
#else
#define TLVR_TARGET_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
