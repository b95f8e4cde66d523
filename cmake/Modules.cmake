# The program's modules: libraries it loads with dlopen only when it needs them, each with one C entry point.
include(GNUInstallDirs)

# The modules' private folder, as Debian places a package's private libraries: under the multiarch library folder
# where the system has one (lib/x86_64-linux-gnu/varnel), else under the library folder.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(VARNEL_MODULE_INSTALL_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/varnel)
else()
    set(VARNEL_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/varnel)
endif()

# varnel_add_module(TARGET FILE-NAME ENTRY SOURCES...): the module FILE-NAME.so, exporting ENTRY alone so that its
# own copies of the static libraries never bind to the program's; beside the program in the build tree, in the
# private folder when installed (ModuleLoader finds it in both).
function(varnel_add_module Target FileName Entry)
    add_library(${Target} MODULE ${ARGN})
    set(Exports ${CMAKE_CURRENT_BINARY_DIR}/${Target}.map)
    file(WRITE ${Exports} "{\n    global: ${Entry};\n    local: *;\n};\n")
    set_target_properties(${Target} PROPERTIES PREFIX "" OUTPUT_NAME ${FileName}
                                               LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                                               LINK_DEPENDS ${Exports})
    target_link_options(${Target} PRIVATE -Wl,--version-script=${Exports})
    if(VARNEL_SANITIZE STREQUAL "")
        # Every symbol resolved at link time; sanitizer runtimes live in the program, so only plain builds.
        target_link_options(${Target} PRIVATE -Wl,-z,defs)
    endif()
    install(TARGETS ${Target} LIBRARY DESTINATION ${VARNEL_MODULE_INSTALL_DIR})
endfunction()
