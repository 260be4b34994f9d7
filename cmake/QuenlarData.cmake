# The upgrade scripts of the inventory database live beside the programs, in
# "upgrade/Microsoft Jet Database/N.sql"; the probe finds them from its own folder. Copy them
# there at build time (each file tracked, so an edited script is copied again) and install them
# beside the installed programs.
include(GNUInstallDirs)

set(QUENLAR_UPGRADE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/data/upgrade)
file(GLOB_RECURSE _quenlar_upgrade_files CONFIGURE_DEPENDS
     RELATIVE ${QUENLAR_UPGRADE_SOURCE_DIR} ${QUENLAR_UPGRADE_SOURCE_DIR}/*)

set(_quenlar_upgrade_outputs)
foreach(_file IN LISTS _quenlar_upgrade_files)
  set(_source ${QUENLAR_UPGRADE_SOURCE_DIR}/${_file})
  set(_target ${CMAKE_BINARY_DIR}/bin/upgrade/${_file})
  get_filename_component(_target_dir ${_target} DIRECTORY)
  # A plain copy (not copy_if_different) so the copy is never older than its source.
  add_custom_command(
    OUTPUT ${_target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_target_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_target}
    DEPENDS ${_source}
    COMMENT "Copying upgrade/${_file}"
    VERBATIM)
  list(APPEND _quenlar_upgrade_outputs ${_target})
endforeach()
add_custom_target(quenlar_upgrade_scripts ALL DEPENDS ${_quenlar_upgrade_outputs})

install(DIRECTORY ${QUENLAR_UPGRADE_SOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_BINDIR}/upgrade)
