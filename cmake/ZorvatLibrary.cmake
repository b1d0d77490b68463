# The static libraries of the subsystem folders. Headers are included with their folder
# ("runtime/RunList.h"), so a reach from one layer into another shows in every include line.
function(zorvat_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()
