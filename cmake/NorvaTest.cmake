# norva_add_test(<label> <name> SOURCES ... [LIBS ...] [ENV ...] [WINDOW] [TIMEOUT s])
# Builds tests/<label>/tst_<name>.cpp style tests against the app core. Plain tests run
# with the offscreen platform; WINDOW tests need a real X server (run under xvfb-run by
# the test command) and keep the xcb platform.
function(norva_add_test label name)
    cmake_parse_arguments(T "WINDOW" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    set(target tst_${label}_${name})
    add_executable(${target} ${T_SOURCES})
    add_dependencies(${target} norva_test_ca)
    target_link_libraries(${target} PRIVATE app_core norva_testkit Qt6::Test ${T_LIBS})
    add_test(NAME ${label}_${name} COMMAND ${target})
    set(env "NORVA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}" "NORVA_BUILD_DIR=${CMAKE_BINARY_DIR}"
            "NORVA_TEST_CA_DIR=${NORVA_TEST_CA_DIR}")
    if(NOT T_WINDOW)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    list(APPEND env ${T_ENV})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${label}_${name} PROPERTIES LABELS ${label} ENVIRONMENT "${env}"
                         TIMEOUT ${T_TIMEOUT})
endfunction()

# norva_add_window_test(<label> <name> SOURCES ... [LIBS ...] [ENV ...])
# The real program (host and data/app.so) against the stand-in process, driven with synthetic
# X input through tests/app/program_run. Synthetic input goes to whichever window has the
# focus on the shared X server and the program allows one instance per user: these run alone.
function(norva_add_window_test label name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
    norva_add_test(${label} ${name} SOURCES ${T_SOURCES}
                   ${CMAKE_SOURCE_DIR}/tests/app/program_run.cpp LIBS ${T_LIBS} ENV ${T_ENV}
                   WINDOW TIMEOUT 240)
    target_include_directories(tst_${label}_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app)
    add_dependencies(tst_${label}_${name} norva_desk app norva_standin norva_asr_worker)
    set_tests_properties(${label}_${name} PROPERTIES RUN_SERIAL TRUE)
endfunction()
