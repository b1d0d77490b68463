# Installed layout and the Debian package (cpack -G DEB), both from the same build.
#
#   /opt/zorvat/zorvat, zorvat-reg, zorvat-newdb, zorvat-ring,    the programs
#               zorvat-setup
#   /opt/zorvat/zvt20.mdb -> /var/lib/zorvat/zvt20.mdb            the program opens it beside itself
#   /usr/bin/zorvat, zorvat-reg, zorvat-newdb, zorvat-ring, zorvat-setup  links into /opt/zorvat
#   /usr/share/applications/zorvat.desktop, hicolor icon          the menu entry
#   /usr/share/zorvat/guide.html                                  the Arabic user guide (help)
#   /var/lib/zorvat (made by zorvat-setup, not shipped)           timetable, settings, locks,
#                                                                 the ring-now socket
#
# The timetable and the settings are never files of the package, so no install, upgrade or
# removal replaces or deletes them; zorvat-setup creates what is missing.

# The layout is fixed below the install root; installing to / is a real install. CMake's
# default root /usr/local (also in build folders made before this rule) would give
# /usr/local/opt/zorvat, which nothing looks for.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
    set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "Install root; the layout below it is fixed" FORCE)
endif()
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ZORVAT_PROGRAM_DIR opt/zorvat)
set(zorvat_packaging_dir ${CMAKE_CURRENT_LIST_DIR}/../packaging)
set(zorvat_links_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging/links)

install(TARGETS zorvat zorvat-reg zorvat-newdb zorvat-ring RUNTIME DESTINATION ${ZORVAT_PROGRAM_DIR})
install(PROGRAMS ${zorvat_packaging_dir}/zorvat-setup DESTINATION ${ZORVAT_PROGRAM_DIR})

# Relative links, so that a tree unpacked under another root stays whole.
file(MAKE_DIRECTORY ${zorvat_links_dir}/program ${zorvat_links_dir}/bin)
file(CREATE_LINK ../../var/lib/zorvat/zvt20.mdb ${zorvat_links_dir}/program/zvt20.mdb SYMBOLIC)
install(FILES ${zorvat_links_dir}/program/zvt20.mdb DESTINATION ${ZORVAT_PROGRAM_DIR})
foreach(program zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-setup)
    file(CREATE_LINK ../../${ZORVAT_PROGRAM_DIR}/${program} ${zorvat_links_dir}/bin/${program} SYMBOLIC)
    install(FILES ${zorvat_links_dir}/bin/${program} DESTINATION usr/bin)
endforeach()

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
        execute_process(COMMAND /opt/zorvat/zorvat-setup RESULT_VARIABLE zorvat_setup_status)
        if(NOT zorvat_setup_status EQUAL 0)
            message(FATAL_ERROR "/opt/zorvat/zorvat-setup failed; run it again as root")
        endif()
    endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvat)
set(CPACK_PACKAGE_VENDOR "Zorvat")
set(CPACK_PACKAGE_CONTACT "Zorvat maintainers <${ZORVAT_CONTACT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "School bell that rings at the times of a weekly timetable")
# One paragraph, cut into lines as a control file wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Zorvat watches the clock and, at each bell time of the day's timetable, shows the\n\
bell's message full screen and rings the school bell through a small device on a\n\
serial port, or through the PC's speakers. It has an Arabic, right-to-left\n\
interface, a timetable editor for the seven days, a device link test, and a\n\
built-in virtual bell device for trying it without the hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${zorvat_packaging_dir}/preinst ${zorvat_packaging_dir}/postinst ${zorvat_packaging_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Loaded at run time, so no library scan finds them: the SQLite driver of Qt SQL, an Arabic
# font, Qt's Arabic texts for standard buttons, and groupadd for zorvat-setup.
set(zorvat_runtime_depends "libqt6sql6-sqlite, fonts-noto-core, qt6-translations-l10n, passwd")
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
libqt6sql6 (>= 6.4), libqt6serialport6 (>= 6.4), libpulse0, libasound2, libsndfile1, ${zorvat_runtime_depends}")
endif()

include(CPack)
