# What `cmake --install` puts under the prefix:
#   bin/                  the programs, the template database Quenlar.mdb
#                         (tools/dbtemplate) and upgrade/Microsoft Jet Database/N.sql
#                         (cmake/QuenlarData.cmake): the probe finds the scripts beside itself
#   share/quenlar/demo/   the demo network (lab/) and its scan settings (qsr.ini)
#   share/doc/quenlar/    the README and docs/
# Included after the source folders, so the programs are installed here by name.
include(GNUInstallDirs)

# Programs that only exist in some configurations (the console needs Qt) are installed when
# they are built.
set(_quenlar_programs skarvo ostrend vellicor quenlar-reg quenlar-eventlog quenlar-net
    quenlar-labgen quenlar-labdir quenlar-report quenlar-svc)
set(_quenlar_installed_programs)
foreach(_program IN LISTS _quenlar_programs)
  if(TARGET ${_program})
    list(APPEND _quenlar_installed_programs ${_program})
  endif()
endforeach()
install(TARGETS ${_quenlar_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A lab's run/ folder holds what its running servers left behind, not the lab.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/demo/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quenlar/demo
        PATTERN "run" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenlar)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenlar)
