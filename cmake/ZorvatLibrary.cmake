# The static libraries of the subsystem folders. Headers are included with their folder
# ("engine/RunList.h"), so a reach from one layer into another shows in every include line.
#
# A library sees the headers of its own folder and of the folders of the libraries it links,
# and no others: each folder has an include root of its own under the build tree, holding only
# a link to that folder, and a library passes its folder's root on to what links it. An include
# of a folder the library does not link (a widget-free folder reaching up to a window's folder)
# then fails to build. scripts/check-layers.sh checks the same rule, and the widget headers, from
# the test command.
function(zorvat_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
    if(NOT EXISTS ${root}/${folder})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()
