#!/usr/bin/env bash
# Completes vk6update-cli's command lines as an interactive bash does: sources bash-completion and the
# generated completion, sets COMP_WORDS/COMP_CWORD/COMP_LINE/COMP_POINT for each line of the table and calls
# the completion function, then compares what it offers with what the line must offer.
# Usage: check_bash_completion.sh COMPLETION_FILE DIRECTORY_OF_VK6UPDATE_CLI
set -euo pipefail
completion=$(realpath "$1")
# Apart from the export: a directory that is not there must end the check, not leave PATH as it was.
program_dir=$(realpath -e "$2")
export PATH="$program_dir:$PATH"
framework=/usr/share/bash-completion/bash_completion
[[ -r $framework ]] || { echo "bash-completion is not installed ($framework)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Image files in three cases, files the tool does not take, a folder with an image in it, device-like paths
# and a COM port the tool lists (VK6_COM_DIR).
cd "$work"
touch fw.hex FW.MOT Fw.Hex notes.txt image.bin backup.json
mkdir -p sub dev com
touch sub/inner.mot dev/ttyUSB0 dev/ttyACM0 dev/null
ln -s /dev/null com/COM41
export VK6_COM_DIR=$work/com

# Each case: the words after the program's name (shell words: '' is the empty word being completed; a lone
# = is readline's separate word in --option=value), then what must be offered:
#   =W1 W2 ...   exactly these words, in any order ("=" alone: nothing)
#   +W / -W      W among them / not among them
cases=(
  # Commands, options and the words of boot and eeprom.
  "up|=update"
  "''|+update +station +ports +help -COM41"
  "update --la|=--lang"
  "station --skip|=--skip-if-current"
  "boot bit|+bitrate"
  "eeprom ''|=power init factory-read restore restore-from"
  # Values read from the option table.
  "update --rom-size 2|=24K 256K 2M"
  "image --rom-size 1.|=1.5M"
  "update --rom-size ''|+4K +12K +256K +1.5M +2M -update -fw.hex"
  "update --rom-size = 25|=256K"
  "scan --cpu RX6|=RX630 RX63T"
  "scan --lang ''|=ja en"
  "update --verify r|=readback"
  "update --bitrate a|=auto"
  "update --bitrate ''|+auto +115200 -fw.hex"
  "update --speed ''|="
  "update --reset-wait ''|="
  # Image files: .hex and .mot in any case, and folders; nothing else.
  "update --image ''|=fw.hex FW.MOT Fw.Hex sub dev com"
  "update --image = f|=fw.hex"
  "image ''|=fw.hex FW.MOT Fw.Hex sub dev com"
  "image sub/|=sub/inner.mot"
  "image --debug F|=FW.MOT Fw.Hex"
  # Other files and folders.
  "eeprom restore-from ''|+notes.txt +backup.json +fw.hex +sub"
  "update --backup-dir ''|=sub dev com"
  "update --log-file n|=notes.txt"
  # Ports: the COMn texts the tool lists, and device paths as typed.
  "update --port CO|+COM41 -fw.hex"
  "update --port = COM4|=COM41"
  "scan --port $work/dev/tty|=$work/dev/ttyUSB0 $work/dev/ttyACM0"
  "scan --port ./dev/n|=./dev/null"
)
if [[ -e /dev/tty ]]; then cases+=("rom-version --port /dev/tt|+/dev/tty"); fi

# One shell for every case: the framework loaded once, as in an interactive shell.
bash --norc --noprofile -s -- "$framework" "$completion" "${cases[@]}" <<'SCRIPT'
framework=$1 completion=$2
shift 2
source "$framework"
source "$completion"
failed=0
for case in "$@"; do
  typed=${case%%|*}
  want=${case#*|}
  eval "typed_words=($typed)"
  COMP_WORDS=(vk6update-cli "${typed_words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_LINE=${COMP_LINE// = /=}
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  # compopt only works under readline; outside it says so on stderr, which is not the completion's fault.
  _vk6update_cli vk6update-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  got=" ${COMPREPLY[*]} "
  bad=
  if [[ $want == =* ]]; then
    expected=$(tr ' ' '\n' <<<"${want#=}" | sed '/^$/d' | sort)
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort)
    [[ $expected == "$actual" ]] || bad=1
  else
    for term in $want; do
      word=${term:1}
      case $term in
        +*) [[ $got == *" $word "* ]] || bad=1 ;;
        -*) [[ $got != *" $word "* ]] || bad=1 ;;
      esac
    done
  fi
  if [[ -n $bad ]]; then
    echo "FAILED: vk6update-cli $typed<TAB> offered '${COMPREPLY[*]}', wanted '$want'" >&2
    failed=1
  fi
done
exit $failed
SCRIPT
echo "bash completion: ${#cases[@]} command lines complete as they should"
