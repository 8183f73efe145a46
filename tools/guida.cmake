# Lays out the guides beside the program (run by the "guida" target):
#   cmake -DSORGENTE=<data/aiuto> -DDESTINAZIONE=<program folder>/Aiuto -P guida.cmake
#
# DESTINAZIONE gets the occupational edition's guide: the pages of SORGENTE,
# their style sheet and pictures. DESTINAZIONE/Clinora gets the
# general-practice edition's guide, whole in itself (the guide window
# searches one folder, and the pages reach the style sheet and pictures by
# relative paths): the common files but for the pages listed in
# SORGENTE/Clinora/pagine-escluse.txt, with the pages of SORGENTE/Clinora
# in the place of the common ones of the same name.
#
# Both folders are rebuilt from nothing, so that a page removed from the
# sources (or newly left out of Clinora's guide) does not linger there.

if(NOT SORGENTE OR NOT DESTINAZIONE)
  message(FATAL_ERROR "guida.cmake: SORGENTE and DESTINAZIONE are needed")
endif()

set(clinora_sorgente "${SORGENTE}/Clinora")
set(clinora_destinazione "${DESTINAZIONE}/Clinora")

file(REMOVE_RECURSE "${DESTINAZIONE}")
file(MAKE_DIRECTORY "${DESTINAZIONE}" "${clinora_destinazione}")

file(STRINGS "${clinora_sorgente}/pagine-escluse.txt" righe)
set(escluse "")
foreach(riga IN LISTS righe)
  string(STRIP "${riga}" riga)
  if(riga AND NOT riga MATCHES "^#")
    if(NOT EXISTS "${SORGENTE}/${riga}")
      message(FATAL_ERROR "guida.cmake: ${riga}, left out of Clinora's guide, is no page of the guide")
    endif()
    list(APPEND escluse "${riga}")
  endif()
endforeach()

# The common files: everything but Clinora's own folder.
file(GLOB_RECURSE comuni RELATIVE "${SORGENTE}" "${SORGENTE}/*")
foreach(relativo IN LISTS comuni)
  if(relativo MATCHES "^Clinora/")
    continue()
  endif()
  get_filename_component(cartella "${relativo}" DIRECTORY)
  file(COPY "${SORGENTE}/${relativo}" DESTINATION "${DESTINAZIONE}/${cartella}")
  list(FIND escluse "${relativo}" escluso)
  if(escluso EQUAL -1)
    file(COPY "${SORGENTE}/${relativo}" DESTINATION "${clinora_destinazione}/${cartella}")
  endif()
endforeach()

# Clinora's own pages (and pictures, if any), over the common ones.
file(GLOB_RECURSE propri RELATIVE "${clinora_sorgente}" "${clinora_sorgente}/*")
foreach(relativo IN LISTS propri)
  if(relativo STREQUAL "pagine-escluse.txt")
    continue()
  endif()
  get_filename_component(cartella "${relativo}" DIRECTORY)
  file(MAKE_DIRECTORY "${clinora_destinazione}/${cartella}")
  # Always written: file(COPY) leaves alone a file of the same timestamp, and
  # in a fresh checkout the common page and Clinora's share theirs.
  file(COPY_FILE "${clinora_sorgente}/${relativo}" "${clinora_destinazione}/${relativo}")
endforeach()
