# Debian's hardening for the optimised builds, the ones that are shipped: the
# flags dpkg-buildflags gives with DEB_BUILD_MAINT_OPTIONS=hardening=+all
# (position-independent executables are the compiler's default there).
# Sanitizer and fuzzing builds instrument the code their own way and go
# without them. The compile flags change every object: a developer's tree may
# leave them out (CLASSDESK_HARDENING=OFF) and keep its compiler cache; the
# link flags cost a link only and are always there.
option(CLASSDESK_HARDENING "Debian's hardening compile flags in optimised builds" ON)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
        AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize="
        AND NOT CLASSDESK_FUZZ)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
    if(CLASSDESK_HARDENING)
        add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
        add_compile_definitions(_FORTIFY_SOURCE=2)
    endif()
endif()
