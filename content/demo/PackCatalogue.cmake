# Fills in the hashes and sizes of the demo catalogue's "file" resources (cmake -P):
# the catalogue is built into a manifest beside the packed files, then dumped back as JSON.
#   -DMANIFEST_TOOL=vireo-manifest -DCATALOGUE=source.json -DSERVED=folder -DWORK=scratch folder
set(source ${SERVED}/.catalogue.source.json)
set(manifest ${WORK}/demo-manifest.bin)
configure_file(${CATALOGUE} ${source} COPYONLY)
# Covers keep their relative addresses: vireo demo serves them at an address known only then.
execute_process(COMMAND ${MANIFEST_TOOL} build ${source} -o ${manifest} --keep-relative-urls
  RESULT_VARIABLE built)
file(REMOVE ${source})
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the demo catalogue does not build")
endif()
execute_process(COMMAND ${MANIFEST_TOOL} dump ${manifest}
  OUTPUT_FILE ${WORK}/catalogue.json.new RESULT_VARIABLE dumped)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "the demo manifest does not read back")
endif()
file(RENAME ${WORK}/catalogue.json.new ${SERVED}/catalogue.json)
