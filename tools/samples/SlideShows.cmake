# The sample campaign slide shows: sampleslides paints and writes them where the slide player looks
# first (assets/original/Campaign/media/ of the samples), and their narrations as WAVs, which ffmpeg
# encodes to MP3 where the player finds narration (assets/original/Sound/campaign/). Without an MP3
# encoder the shows play silent.
add_executable(sampleslides ${PROJECT_SOURCE_DIR}/tools/samples/slides/Main.cpp)
target_link_libraries(sampleslides PRIVATE fm_samples)
set(slide_media ${FM_SAMPLES_DIR}/assets/original/Campaign/media)
# A show before and after every mission of the disc's campaigns (1 to 4 and 8, as many as
# Samples::SlideMissions gives), one pair for each other campaign.
set(slide_missions 6 6 6 6 1 1 1 7)
set(slide_names intro)
set(slide_outputs ${slide_media}/slides.pal ${slide_media}/intro.mm ${slide_media}/intro.slp ${slide_media}/introback.slp
    ${slide_media}/intro.bln ${slide_media}/intro.sin)
foreach(n RANGE 1 8)
  math(EXPR slot "${n} - 1")
  list(GET slide_missions ${slot} missions)
  list(APPEND slide_outputs ${slide_media}/backgrd${n}.sin ${slide_media}/backgrd${n}.slp ${slide_media}/cam${n}.bln)
  foreach(m RANGE 1 ${missions})
    list(APPEND slide_names c${n}s${m}_beg c${n}s${m}_end)
    list(APPEND slide_outputs ${slide_media}/c${n}s${m}_beg.mm ${slide_media}/c${n}s${m}_end.mm
         ${slide_media}/c${n}s${m}_beg.slp ${slide_media}/c${n}s${m}_end.slp)
  endforeach()
endforeach()
set(slide_wavs ${CMAKE_BINARY_DIR}/samples-narration)
set(narration ${FM_SAMPLES_DIR}/assets/original/Sound/campaign)
set(slide_encode)
set(slide_mp3)
if(FM_FFMPEG AND has_lame GREATER -1)
  foreach(name ${slide_names})
    list(APPEND slide_mp3 ${narration}/${name}.mp3)
    list(APPEND slide_encode COMMAND ${CMAKE_COMMAND} -DFFMPEG=${FM_FFMPEG} -DRATE=48k -DWAV=${slide_wavs}/${name}.wav
         -DMP3=${narration}/${name}.mp3 -DBINARY=${CMAKE_BINARY_DIR} -P ${FM_ENCODE})
  endforeach()
else()
  message(STATUS "No MP3 encoder (ffmpeg with libmp3lame): the sample slide shows play without narration")
endif()
add_custom_command(OUTPUT ${slide_outputs} ${slide_mp3}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${slide_media} ${slide_wavs} ${narration}
  COMMAND sampleslides ${slide_media} ${slide_wavs}
  ${slide_encode}
  DEPENDS sampleslides ${FM_ENCODE}
  COMMENT "Painting the sample slide shows and encoding their narration"
  VERBATIM)
add_custom_target(sample_slides DEPENDS ${slide_outputs} ${slide_mp3})
add_dependencies(sample_data sample_slides)
