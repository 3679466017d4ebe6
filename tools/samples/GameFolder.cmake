# Lays out the folder the game runs in: GAME/run is the working folder, so ../assets, ../fonts and
# ../original_game_1999 are GAME's. Each points at the clone's own folder when the clone has one (a
# user's classic data, put in the same layout) and at the generated samples otherwise; the tables are
# always the clone's.
file(MAKE_DIRECTORY ${GAME}/run ${GAME}/assets)
function(link target name)
  if(IS_SYMLINK ${GAME}/${name} OR EXISTS ${GAME}/${name})
    file(REMOVE ${GAME}/${name})
  endif()
  file(CREATE_LINK ${target} ${GAME}/${name} SYMBOLIC)
endfunction()
link(${SOURCE}/assets/extracted_data assets/extracted_data)
foreach(name assets/original assets/sprites fonts)
  if(EXISTS ${SOURCE}/${name})
    link(${SOURCE}/${name} ${name})
  elseif(EXISTS ${SAMPLES}/${name})
    link(${SAMPLES}/${name} ${name})
  endif()
endforeach()
if(EXISTS ${SOURCE}/original_game_1999)
  link(${SOURCE}/original_game_1999 original_game_1999)
endif()
