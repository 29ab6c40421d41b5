# What an install puts where, and the Debian package made of it:
# `cmake --build build --target package` leaves vantorel_<version>_<arch>.deb
# in the build folder.
include(GNUInstallDirs)

set(VANTOREL_MAINTAINER "Vantorel developers <developers@vantorel.example>")
set(VANTOREL_HOMEPAGE "https://vantorel.example/")
# The day this version was released; the package's changelog and the AppStream
# release carry it, so that a package built twice is built alike.
set(VANTOREL_RELEASE_DATE 2026-12-15)
set(VANTOREL_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
set(VANTOREL_DEBIAN_RELEASE 1)
set(VANTOREL_DEBIAN_VERSION ${PROJECT_VERSION}-${VANTOREL_DEBIAN_RELEASE})
set(VANTOREL_APPSTREAM_ID example.vantorel.Vantorel)

set(_resources ${PROJECT_SOURCE_DIR}/app/resources)
set(_generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_generated})

install(TARGETS vantorel-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the Debian changelog compressed as Debian wants them: at
# the highest level and without a time stamp.
function(vantorel_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND gzip -9n -c ${source} > ${output}
                     DEPENDS ${source}
                     VERBATIM)
  list(APPEND VANTOREL_GZIPPED ${output})
  set(VANTOREL_GZIPPED ${VANTOREL_GZIPPED} PARENT_SCOPE)
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${_generated}/changelog.Debian @ONLY)
set(VANTOREL_GZIPPED)
vantorel_gzip(${_generated}/changelog.Debian ${_generated}/changelog.Debian.gz)
set(_manuals vantorel-tool)
if(TARGET vantorel)
  list(APPEND _manuals vantorel)
endif()
foreach(manual IN LISTS _manuals)
  vantorel_gzip(${PROJECT_SOURCE_DIR}/doc/man/${manual}.1 ${_generated}/${manual}.1.gz)
  install(FILES ${_generated}/${manual}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(vantorel_compressed_docs ALL DEPENDS ${VANTOREL_GZIPPED})

set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/vantorel)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${_generated}/changelog.Debian.gz
        DESTINATION ${_docdir})

if(TARGET vantorel)
  install(TARGETS vantorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_resources}/vantorel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_resources}/vantorel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME vantorel.xml)
  configure_file(${_resources}/vantorel.metainfo.xml.in ${_generated}/${VANTOREL_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${_generated}/${VANTOREL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  set(_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${_resources}/vantorel-${size}.png DESTINATION ${_icons}/${size}x${size}/apps RENAME vantorel.png)
    set(_document ${_resources}/document-${size}.png)
    if(size EQUAL 32)
      set(_document ${_resources}/document.png)
    endif()
    install(FILES ${_document} DESTINATION ${_icons}/${size}x${size}/mimetypes RENAME application-x-vantorel.png)
  endforeach()
  install(FILES ${_resources}/vantorel.svg DESTINATION ${_icons}/scalable/apps)
  install(FILES ${_resources}/document.svg DESTINATION ${_icons}/scalable/mimetypes
          RENAME application-x-vantorel.svg)

  # The PNG sizes are drawn from the drawings by app/resources/make_icons.sh
  # with this renderer and kept in the tree: `--target vantorel_icons`
  # draws them again after a drawing changed.
  add_executable(vantorel-render-icon ${_resources}/render_icon.cpp)
  target_link_libraries(vantorel-render-icon PRIVATE Qt6::Svg Qt6::Gui vantorel_options)
  set_target_properties(vantorel-render-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools-bin)
  add_custom_target(vantorel_icons
                    COMMAND ${_resources}/make_icons.sh $<TARGET_FILE:vantorel-render-icon>
                    DEPENDS vantorel-render-icon
                    COMMENT "Drawing the icon sizes into app/resources"
                    VERBATIM)

  # An install into the running system refreshes the desktop's caches. The
  # package leaves that to the triggers of the tools that own the caches, so
  # this is a component of its own that the package does not take.
  install(CODE [[
    if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
      find_program(UPDATE_MIME update-mime-database)
      find_program(UPDATE_DESKTOP update-desktop-database)
      if(UPDATE_MIME)
        execute_process(COMMAND ${UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/share/mime")
      endif()
      if(UPDATE_DESKTOP)
        execute_process(COMMAND ${UPDATE_DESKTOP} "${CMAKE_INSTALL_PREFIX}/share/applications")
      endif()
    endif()
  ]] COMPONENT desktop_caches)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "Vantorel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VANTOREL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "outline processor drawing outlines as charts or lists")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Vantorel edits outlines: trees of items, each with a one-line title and a"
    "free content text, drawn as a chart of framed boxes or as an indented list,"
    "edited mostly from the keyboard and printed on one page. Its user interface"
    "is in Japanese."
    "."
    "The package holds the program, vantorel-tool (which reads, writes and lays"
    "out outline files from the command line), the desktop entry and the .vtl"
    "file type.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VANTOREL_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANTOREL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VANTOREL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The outline's face falls back to IPAGothic where the usual Japanese face is
# missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-ipafont-gothic)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only the files: not the cache refresh above.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
include(CPack)
