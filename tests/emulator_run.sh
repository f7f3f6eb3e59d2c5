# Sourced by the emulator checks (emulator_check.sh, cartridge_check.sh): skips the check (exit 77)
# where openMSX or python3 is missing, makes the work folder $work, and ends the screenshots still
# running in shots (their process ids) and removes the folder however the check ends;
# wait_for_shots waits for them.
for tool in openmsx python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: $(basename "$0") skipped"; exit 77; }
done

work=$(mktemp -d)
shots=()
cleanup() {
  [ ${#shots[@]} -eq 0 ] || kill "${shots[@]}" 2>/dev/null || true
  wait
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
# A version manager's shim costs every start of python3 a good part of a second; look the
# interpreter up once, for the check and the screenshots alike.
PATH="$(dirname "$(python3 -c 'import sys; print(sys.executable)')"):$PATH"

# Waits for every screenshot in shots, and ends the check if one failed.
wait_for_shots() {
  local failed=0 shot
  for shot in "${shots[@]}"; do
    wait "$shot" || failed=1
  done
  shots=()
  [ $failed -eq 0 ] || { echo "an emulator screenshot failed"; exit 1; }
}
