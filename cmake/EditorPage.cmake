# The configuration file editor's page: CodeMirror from node_modules (installed by scripts/setup
# from package-lock.json) inlined into the page template, with CR LF line ends. A page loaded
# without a base address cannot load script files, so everything stands in the page itself.

set(VQ_CODEMIRROR_DIR ${PROJECT_SOURCE_DIR}/node_modules/codemirror)
# In page order: the core, the YAML mode (the first mode loaded, so the editor's default), the
# full-screen add-on; then the standard stylesheet, the "night" theme, the full-screen style.
set(VQ_EDITOR_PAGE_SCRIPTS
  ${VQ_CODEMIRROR_DIR}/lib/codemirror.js
  ${VQ_CODEMIRROR_DIR}/mode/yaml/yaml.js
  ${VQ_CODEMIRROR_DIR}/addon/display/fullscreen.js)
set(VQ_EDITOR_PAGE_STYLES
  ${VQ_CODEMIRROR_DIR}/lib/codemirror.css
  ${VQ_CODEMIRROR_DIR}/theme/night.css
  ${VQ_CODEMIRROR_DIR}/addon/display/fullscreen.css)

# vq_add_editor_page(TARGET): builds the page and adds it to TARGET as the resource
# ":/editor/fileEditPage.html".
function(vq_add_editor_page target)
  foreach(input IN LISTS VQ_EDITOR_PAGE_SCRIPTS VQ_EDITOR_PAGE_STYLES)
    if(NOT EXISTS ${input})
      message(FATAL_ERROR "${input} is missing: run scripts/setup, which installs the npm packages")
    endif()
  endforeach()
  set(template ${PROJECT_SOURCE_DIR}/resources/editor/fileEditPage.template.html)
  set(page ${CMAKE_BINARY_DIR}/generated/editor/fileEditPage.html)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND}
            -DTEMPLATE=${template} -DOUTPUT=${page}
            "-DSCRIPTS=${VQ_EDITOR_PAGE_SCRIPTS}" "-DSTYLES=${VQ_EDITOR_PAGE_STYLES}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EditorPageBuild.cmake
    DEPENDS ${template} ${VQ_EDITOR_PAGE_SCRIPTS} ${VQ_EDITOR_PAGE_STYLES}
            ${PROJECT_SOURCE_DIR}/cmake/EditorPageBuild.cmake
    COMMENT "Building the editor page"
    VERBATIM)
  qt_add_resources(${target} editor_page
    PREFIX /editor
    BASE ${CMAKE_BINARY_DIR}/generated/editor
    FILES ${page})
endfunction()
