# Installed layout and the Debian package (cpack -G DEB), both from the same build.
#
#   /usr/lib/zorvat/zorvat, zorvat-reg, zorvat-newdb, zorvat-ring,  the programs
#                   zorvat-print, zorvat-setup, zorvat-bell-service
#   /usr/lib/zorvat/zvt20.mdb -> /var/lib/zorvat/zvt20.mdb          the programs open it beside themselves
#   /usr/bin/zorvat, zorvat-reg, zorvat-newdb, zorvat-ring, zorvat-print, zorvat-setup  links
#   /usr/lib/systemd/system/zorvat-bell-service.service             the bell service, from boot
#   /usr/share/applications/zorvat.desktop, hicolor icon            the menu entry
#   /usr/share/zorvat/guide.html                                    the Arabic user guide (help)
#   /usr/share/man/man1, man8                                       a manual page for each command
#   /usr/share/doc/zorvat/copyright, changelog.Debian.gz, README.md
#   /var/lib/zorvat (made by zorvat-setup, not shipped)             timetable, settings, bell journal,
#                                                                   locks, the ring-now socket
#
# The timetable and the settings are never files of the package, so no install, upgrade or
# removal replaces or deletes them; zorvat-setup creates what is missing. Packages before
# 1.0.0-1 put the programs in /opt/zorvat; an upgrade from them keeps everything, and
# zorvat-setup points the autostart entry at the new place.

# The layout is fixed below the install root; installing to / is a real install. CMake's
# default root /usr/local (also in build folders made before this rule) would give
# /usr/local/opt/zorvat, which nothing looks for.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
    set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "Install root; the layout below it is fixed" FORCE)
endif()
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ZORVAT_PROGRAM_DIR usr/lib/zorvat)
# The program as the menu and autostart entries start it: the path the program itself reports.
set(ZORVAT_INSTALLED_PROGRAM /${ZORVAT_PROGRAM_DIR}/zorvat)
set(zorvat_packaging_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging)
set(zorvat_links_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging/links)

install(TARGETS zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-print zorvat-calendar zorvat-bell-service RUNTIME DESTINATION ${ZORVAT_PROGRAM_DIR})
install(PROGRAMS ${zorvat_packaging_dir}/zorvat-setup DESTINATION ${ZORVAT_PROGRAM_DIR})
install(FILES ${zorvat_packaging_dir}/zorvat-bell-service.service DESTINATION usr/lib/systemd/system)

# Debian's rule for links: relative within one top-level folder, absolute from one into another.
file(MAKE_DIRECTORY ${zorvat_links_dir}/program ${zorvat_links_dir}/bin)
file(CREATE_LINK /var/lib/zorvat/zvt20.mdb ${zorvat_links_dir}/program/zvt20.mdb SYMBOLIC)
install(FILES ${zorvat_links_dir}/program/zvt20.mdb DESTINATION ${ZORVAT_PROGRAM_DIR})
foreach(program zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-print zorvat-calendar zorvat-setup)
    file(CREATE_LINK ../lib/zorvat/${program} ${zorvat_links_dir}/bin/${program} SYMBOLIC)
    install(FILES ${zorvat_links_dir}/bin/${program} DESTINATION usr/bin)
endforeach()

# Manual pages and the changelog, compressed as Debian keeps them (-n: no name or time inside,
# so the same sources give the same package).
set(ZORVAT_PACKAGE_RELEASE 1)
set(ZORVAT_PACKAGE_VERSION ${PROJECT_VERSION}-${ZORVAT_PACKAGE_RELEASE})
set(zorvat_doc_build_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging/doc)
configure_file(${zorvat_packaging_dir}/changelog.Debian.in ${zorvat_doc_build_dir}/changelog.Debian @ONLY)
set(zorvat_compressed)
foreach(page zorvat.1 zorvat-reg.1 zorvat-newdb.1 zorvat-ring.1 zorvat-print.1 zorvat-calendar.1 zorvat-setup.8
             zorvat-bell-service.8)
    string(REGEX REPLACE ".*\\.([18])$" "\\1" section ${page})
    add_custom_command(
        OUTPUT ${zorvat_doc_build_dir}/${page}.gz
        COMMAND sh -c "gzip -9 -n -c \"$1\" >\"$2\"" sh ${zorvat_packaging_dir}/man/${page} ${zorvat_doc_build_dir}/${page}.gz
        DEPENDS ${zorvat_packaging_dir}/man/${page}
        VERBATIM)
    install(FILES ${zorvat_doc_build_dir}/${page}.gz DESTINATION usr/share/man/man${section})
    list(APPEND zorvat_compressed ${zorvat_doc_build_dir}/${page}.gz)
endforeach()
add_custom_command(
    OUTPUT ${zorvat_doc_build_dir}/changelog.Debian.gz
    COMMAND sh -c "gzip -9 -n -c \"$1\" >\"$2\"" sh ${zorvat_doc_build_dir}/changelog.Debian
            ${zorvat_doc_build_dir}/changelog.Debian.gz
    DEPENDS ${zorvat_doc_build_dir}/changelog.Debian
    VERBATIM)
list(APPEND zorvat_compressed ${zorvat_doc_build_dir}/changelog.Debian.gz)
add_custom_target(zorvat_package_docs ALL DEPENDS ${zorvat_compressed})
install(FILES ${zorvat_doc_build_dir}/changelog.Debian.gz ${zorvat_packaging_dir}/copyright
    DESTINATION usr/share/doc/zorvat)

configure_file(${zorvat_packaging_dir}/zorvat.desktop.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/zorvat.desktop @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/zorvat.desktop DESTINATION usr/share/applications)
install(FILES ${zorvat_packaging_dir}/zorvat.svg DESTINATION usr/share/icons/hicolor/scalable/apps)
install(FILES ${ZORVAT_GUIDE_BUILT} DESTINATION ${ZORVAT_GUIDE_INSTALL_DIR})
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION usr/share/doc/zorvat)
endif()

# A real install (to / without DESTDIR) prepares the machine as the package would; staging
# installs, CPack's among them, only copy files.
install(CODE [[
    # The install script has already cut the trailing slash: "/" reads as "".
    if("$ENV{DESTDIR}" STREQUAL "" AND (CMAKE_INSTALL_PREFIX STREQUAL "" OR CMAKE_INSTALL_PREFIX STREQUAL "/"))
        execute_process(COMMAND /usr/lib/zorvat/zorvat-setup RESULT_VARIABLE zorvat_setup_status)
        if(NOT zorvat_setup_status EQUAL 0)
            message(FATAL_ERROR "/usr/lib/zorvat/zorvat-setup failed; run it again as root")
        endif()
    endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvat)
set(CPACK_PACKAGE_VENDOR "Zorvat")
set(CPACK_PACKAGE_CONTACT "Zorvat maintainers <${ZORVAT_CONTACT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "School bell that rings at the times of a weekly timetable")
# One paragraph, cut into lines as a control file wants them: each within 80 characters with
# the space that the control file puts before it.
set(CPACK_PACKAGE_DESCRIPTION
    "Zorvat watches the clock and, at each bell time of the day's timetable, rings\n\
the school bell through a small device on a serial port, or through the PC's\n\
speakers, and shows the bell's message full screen. A system service rings the\n\
bells from boot, with nobody logged in. The desktop program has an Arabic,\n\
right-to-left interface, a timetable editor for the seven days, a device link\n\
test, and a built-in virtual bell device for trying it without the hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZORVAT_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${zorvat_packaging_dir}/preinst ${zorvat_packaging_dir}/postinst ${zorvat_packaging_dir}/prerm
    ${zorvat_packaging_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Loaded at run time, so no library scan finds them: the SQLite driver of Qt SQL, an Arabic
# font, Qt's Arabic texts for standard buttons, groupadd and useradd, and adduser for
# zorvat-setup.
set(zorvat_runtime_depends "libqt6sql6-sqlite, fonts-noto-core, qt6-translations-l10n, passwd, adduser")
# The sound bell plays through a PulseAudio server (PulseAudio itself or PipeWire's) where one can
# be reached, else on the sound card itself through ALSA (libasound2, found by the library scan).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
find_program(ZORVAT_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZORVAT_FILE_PROGRAM file)
if(ZORVAT_DPKG_SHLIBDEPS AND ZORVAT_FILE_PROGRAM)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${zorvat_runtime_depends}")
else()
    # Without dpkg-dev the linked libraries are named by hand.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), \
libqt6sql6 (>= 6.4), libqt6network6 (>= 6.4), libqt6serialport6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6multimedia6 (>= 6.4), libpulse0, libasound2, libsndfile1, libsystemd0, libicu72, libical3, \
${zorvat_runtime_depends}")
endif()

include(CPack)
