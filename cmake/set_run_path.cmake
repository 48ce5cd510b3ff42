# cmake -DFILE=... -DFROM_ORIGIN=... -P set_run_path.cmake: gives the ELF file FILE the run
# path "$ORIGIN/FROM_ORIGIN" (just "$ORIGIN" when FROM_ORIGIN is empty). The file keeps the
# room of its longer run path, so the path can be changed again in place.
if(FROM_ORIGIN)
  set(path "\$ORIGIN/${FROM_ORIGIN}")
else()
  set(path "\$ORIGIN")
endif()
file(RPATH_SET FILE "${FILE}" NEW_RPATH "${path}")
