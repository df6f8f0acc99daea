# Project warnings: on for the project's own targets only.
function(vok_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# vok_library(<name> SOURCES <globs...> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library target over the sources a folder holds. The folder's own directory
# is the include root of the target, so headers are included by file name.
function(vok_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    set(globs)
    foreach(g ${ARG_SOURCES})
        list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    endforeach()
    file(GLOB srcs CONFIGURE_DEPENDS ${globs})
    if(NOT srcs)
        # A folder whose subsystem has not been written yet still gives a target,
        # so that the programs can name every subsystem from the start.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
        return()
    endif()
    add_library(${name} STATIC ${srcs})
    # Each function in a section of its own, so the program's link can put
    # the code its start runs together (app/startup-order.ld).
    target_compile_options(${name} PRIVATE -ffunction-sections)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    vok_warnings(${name})
endfunction()

# vok_tests(LIBS <libs...> [LABELS ...])
# One test executable per tst_*.cpp of the current folder, registered with CTest.
function(vok_tests)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
        set(target ${folder}_${name})
        add_executable(${target} ${src})
        set_target_properties(${target} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
        target_link_libraries(${target} PRIVATE voktestsupport ${ARG_LIBS} Qt5::Test)
        vok_warnings(${target})
        # Tests read the templates, packs and stand-ins beside the program.
        foreach(dep templates zezozodiv standin_root standin_content vokwebengine vokphonon vokcharts)
            if(TARGET ${dep})
                add_dependencies(${target} ${dep})
            endif()
        endforeach()
        add_test(NAME ${folder}/${name} COMMAND ${target})
        set_tests_properties(${folder}/${name} PROPERTIES
            TIMEOUT ${ARG_TIMEOUT}
            LABELS "${folder};${ARG_LABELS}"
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PHONON_BACKEND=phonon_gstreamer;QTWEBENGINE_DISABLE_SANDBOX=1;QT_QUICK_BACKEND=software;VOK_TEST_BIN_DIR=${VOK_BIN_DIR};QT_PLUGIN_PATH=${VOK_BIN_DIR}")
    endforeach()
endfunction()
