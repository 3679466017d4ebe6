# Encodes one sample WAV to MP3 (ffmpeg, bit-exact). With FM_SAMPLES_FROM naming another build folder
# of this clone in the environment (CI's release build names the test build, which made the set
# minutes before), the MP3 is that build's: its WAV must be byte for byte this build's, or the build
# fails, since the two builds' generators then disagree. Only the encoding is taken, never a generator's
# output; ./play.sh sets nothing and encodes its own.
# -DFFMPEG= -DRATE= -DWAV= -DMP3= -DBINARY=<this build folder>
set(from "$ENV{FM_SAMPLES_FROM}")
if(NOT from STREQUAL "")
  file(RELATIVE_PATH wav_rel "${BINARY}" "${WAV}")
  file(RELATIVE_PATH mp3_rel "${BINARY}" "${MP3}")
  set(other_wav "${from}/${wav_rel}")
  set(other_mp3 "${from}/${mp3_rel}")
  if(EXISTS "${other_wav}" AND EXISTS "${other_mp3}" AND "${other_mp3}" IS_NEWER_THAN "${other_wav}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WAV}" "${other_wav}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "[Samples] ${wav_rel} differs from ${other_wav}: the two builds' generators disagree")
    endif()
    get_filename_component(dir "${MP3}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${other_mp3}" "${MP3}")
    return()
  endif()
endif()
execute_process(COMMAND "${FFMPEG}" -nostdin -loglevel error -y -i "${WAV}" -map_metadata -1 -fflags +bitexact
                -flags:a +bitexact -codec:a libmp3lame -b:a "${RATE}" "${MP3}" RESULT_VARIABLE failed)
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "[Samples] ffmpeg could not encode ${WAV}")
endif()
