#pragma once

// The client log's per-thread state sits in the library's static TLS block,
// so that each line reaches it with one thread-pointer-relative load instead
// of a call into the dynamic loader. The library is linked with the program,
// never opened at run time, so the static block has room for it.
#if defined(__GNUC__)
#define CLASSDESK_LOG_TLS __attribute__((tls_model("initial-exec")))
#else
#define CLASSDESK_LOG_TLS
#endif
