# Sourced by the run and test scripts: how long each stage took, printed at the
# end of a run (failed ones too), so the next slowdown is seen.

glyphmint_stages=()
glyphmint_stage_mark=$SECONDS

# stage_done what: the time since the previous stage ended went to this one.
stage_done() {
  glyphmint_stages+=("$(printf '%-42s %4d s' "$1" $((SECONDS - glyphmint_stage_mark)))")
  glyphmint_stage_mark=$SECONDS
}

# stage_note text: a line for the summary that is no stage of its own (work
# done alongside another stage).
stage_note() {
  glyphmint_stages+=("$1")
}

# print_stages script: the stage times so far, and the total.
print_stages() {
  [ ${#glyphmint_stages[@]} -gt 0 ] || return 0
  local line
  echo "$1: stage times"
  for line in "${glyphmint_stages[@]}"; do echo "$1:   $line"; done
  echo "$1:   $(printf '%-42s %4d s' total "$SECONDS")"
}
