# bash completion for orvane-cli: its options, and the values of those that take names. The
# names come from the program itself (orvane-cli --complete-list KIND), so the filters, the
# presets of the preset file it would read and the monitors it would see are always its own.

_orvane_cli_names() {
  # $1: the program as typed; $2: the kind; the rest: --presets FILE when the line gives one.
  local program=$1 kind=$2
  shift 2
  "$program" --complete-list "$kind" "$@" 2>/dev/null
}

_orvane_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--mode=bo" reaches us as "--mode" "=" "bo" (or "--mode" "=" with nothing after it).
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  if [[ ${COMP_WORDS[COMP_CWORD]} == "=" ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
  fi
  local program=${COMP_WORDS[0]}
  local presets=() i
  for ((i = 1; i + 1 < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == --presets ]] && presets=(--presets "${COMP_WORDS[i + 1]}")
  done

  local kind=""
  case $prev in
    -m | --mode) kind=modes ;;
    -f | --filter) kind=filters ;;
    --fill) kind=fills ;;
    --color | --colour) kind=colors ;;
    --preset) kind=presets ;;
    --monitor) kind=monitors ;;
    --desktop) kind=desktops ;;
    --complete-list)
      mapfile -t COMPREPLY < <(compgen -W "filters modes fills colors presets monitors desktops" -- "$cur")
      return
      ;;
    -s | --size)
      mapfile -t COMPREPLY < <(compgen -W "original" -- "$cur")
      return
      ;;
    --position)
      mapfile -t COMPREPLY < <(compgen -W "auto center top bottom left right top-left top-right
        bottom-left bottom-right" -- "$cur")
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "png jpg bmp gif" -- "$cur")
      return
      ;;
    --warp | --sharp)
      mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 5 6 7" -- "$cur")
      return
      ;;
    -j | --jobs | --quality | --bezel | --zoom)
      return
      ;;
    -o | --output | --presets)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
  esac
  if [[ -n $kind ]]; then
    # The program takes names whatever their case, so they are offered that way too.
    local name
    COMPREPLY=()
    while IFS= read -r name; do
      [[ ${name,,} == "${cur,,}"* ]] && COMPREPLY+=("$name")
    done < <(_orvane_cli_names "$program" "$kind" "${presets[@]}")
    return
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "-o --output -s --size -m --mode --fill --color -f
      --filter --warp --no-warp --warp-boost --sharp --no-sharp --always-filter --preset --presets
      --report --no-auto-orient --quality --format -q --quiet -r --recursive -j --jobs --set-wallpaper
      --monitor --desktop --span --bezel --position --zoom -h --help --version" -- "$cur")
    return
  fi
  # A SOURCE: a picture file or a folder of them.
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _orvane_cli orvane-cli
