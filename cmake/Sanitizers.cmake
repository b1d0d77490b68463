# Sanitizer builds, for CI and for hunting a fault by hand:
#   -DZORVAT_SANITIZE=address,undefined   AddressSanitizer (with LeakSanitizer) and
#                                         UndefinedBehaviorSanitizer; undefined behaviour ends
#                                         the program, so it fails a test
#   -DZORVAT_SANITIZE=thread              ThreadSanitizer
# The tests then run with the options and suppressions of tests/sanitizers (tests/CMakeLists.txt).
# Qt and the system libraries are not instrumented.
set(ZORVAT_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread (empty: none)")
set_property(CACHE ZORVAT_SANITIZE PROPERTY STRINGS "" "address,undefined" "address" "undefined" "thread")

if(ZORVAT_SANITIZE)
    string(REPLACE "," ";" zorvat_sanitizers "${ZORVAT_SANITIZE}")
    foreach(sanitizer IN LISTS zorvat_sanitizers)
        if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "ZORVAT_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined, thread)")
        endif()
    endforeach()
    if("thread" IN_LIST zorvat_sanitizers AND "address" IN_LIST zorvat_sanitizers)
        message(FATAL_ERROR "ZORVAT_SANITIZE: thread and address cannot be combined")
    endif()

    add_compile_options(-fsanitize=${ZORVAT_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZORVAT_SANITIZE})
    if("undefined" IN_LIST zorvat_sanitizers)
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()
