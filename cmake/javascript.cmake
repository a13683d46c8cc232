# The npm project at the top of the tree (package.json, pinned by package-lock.json): the page's
# bundler, and the linter, formatter and browser driver of its checks. `npm ci` installs exactly
# the locked versions into a folder of the build tree, never into the source tree, with npm's
# cache beside them; it needs the npm registry or that cache, and no other download (no browser).

# zafimu_npm_ci(TARGET FOLDER [NPM_CI_OPTION...]): TARGET installs the locked packages into
# FOLDER/node_modules (`--omit=dev`: only the bundler); a finished install leaves
# FOLDER/node_modules/.package-lock.json, which rules that need the packages depend on.
function(zafimu_npm_ci target folder)
  find_program(ZAFIMU_NPM npm REQUIRED)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(
    OUTPUT ${folder}/node_modules/.package-lock.json
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/package.json
            ${PROJECT_SOURCE_DIR}/package-lock.json ${folder}
    COMMAND ${CMAKE_COMMAND} -E env npm_config_cache=${folder}/npm-cache
            npm_config_update_notifier=false PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
            ${ZAFIMU_NPM} ci --no-audit --no-fund --loglevel=error ${ARGN}
    DEPENDS ${PROJECT_SOURCE_DIR}/package.json ${PROJECT_SOURCE_DIR}/package-lock.json
    WORKING_DIRECTORY ${folder}
    COMMENT "npm ci ${ARGN}: the page's JavaScript tools")
  add_custom_target(${target} ALL DEPENDS ${folder}/node_modules/.package-lock.json)
endfunction()
