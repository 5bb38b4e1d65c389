# The installation's cipher key for the client log and "local.dat": 32 random
# hexadecimal digits in "cipher.key". Included by the build and, at install
# time, by the install script, so that both make the key the same way.

# Writes a new key to path unless a key is there already: files encrypted with
# the earlier key stay readable. permissions as for file(CHMOD).
function(classdesk_make_cipher_key path)
    if(EXISTS "${path}")
        return()
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND od -An -tx1 -N16 /dev/urandom OUTPUT_VARIABLE key_bytes COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "[^0-9a-f]" "" key_hex "${key_bytes}")
    # Made unreadable to others before the key goes in.
    file(WRITE "${path}" "")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE)
    file(APPEND "${path}" "${key_hex}\n")
    file(CHMOD "${path}" PERMISSIONS ${ARGN})
endfunction()
