# fish completion for orvane-cli. The names an option takes come from the program itself
# (orvane-cli --complete-list KIND), so they are always the ones it accepts.

function __orvane_cli_names
    set -l words (commandline -opc)
    set -l presets
    set -l i (contains -i -- --presets $words)
    and set -q words[(math $i + 1)]
    and set presets --presets $words[(math $i + 1)]
    $words[1] --complete-list $argv[1] $presets 2>/dev/null
end

complete -c orvane-cli -s o -l output -r -F -d 'Output file, or the folder for several sources'
complete -c orvane-cli -s s -l size -x -a original -d 'Destination size WxH, or original'
complete -c orvane-cli -s m -l mode -x -a '(__orvane_cli_names modes)' -d 'How the picture is brought to the size'
complete -c orvane-cli -l fill -x -a '(__orvane_cli_names fills)' -d 'How box margins are filled'
complete -c orvane-cli -l color -l colour -x -a '(__orvane_cli_names colors)' -d 'Box colour'
complete -c orvane-cli -s f -l filter -x -a '(__orvane_cli_names filters)' -d 'Resampling filter'
complete -c orvane-cli -l warp -x -a '1 2 3 4 5 6 7' -d 'Warp sharpen level'
complete -c orvane-cli -l no-warp -d 'No warp sharpen'
complete -c orvane-cli -l warp-boost -d 'Double the warp strength'
complete -c orvane-cli -l sharp -x -a '1 2 3 4 5 6 7' -d 'Sharpen level'
complete -c orvane-cli -l no-sharp -d 'No sharpen'
complete -c orvane-cli -l always-filter -d 'Run the post-filters also when reducing'
complete -c orvane-cli -l preset -x -a '(__orvane_cli_names presets)' -d 'Filter settings from a preset'
complete -c orvane-cli -l presets -r -F -d 'The preset file'
complete -c orvane-cli -l report -d 'Print the result log'
complete -c orvane-cli -l no-auto-orient -d 'Keep photographs as stored'
complete -c orvane-cli -l quality -x -d 'JPEG quality 1..100'
complete -c orvane-cli -l format -x -a 'png jpg bmp gif' -d 'Format of the results orvane-cli names'
complete -c orvane-cli -s q -l quiet -d 'No progress and no summary'
complete -c orvane-cli -s r -l recursive -d 'Go into subfolders of folder sources'
complete -c orvane-cli -s j -l jobs -x -d 'Sources processed in parallel'
complete -c orvane-cli -l set-wallpaper -d 'Make the result the desktop wallpaper'
complete -c orvane-cli -l monitor -x -a '(__orvane_cli_names monitors)' -d 'The monitor for the wallpaper'
complete -c orvane-cli -l desktop -x -a '(__orvane_cli_names desktops)' -d 'Set the wallpaper the way this desktop takes it'
complete -c orvane-cli -l span -d 'Spread the picture over every monitor'
complete -c orvane-cli -l bezel -x -d 'Millimetres of frame between monitors'
complete -c orvane-cli -l position -x -a 'auto center top bottom left right top-left top-right bottom-left bottom-right' -d 'Where the picture falls on the canvas'
complete -c orvane-cli -l zoom -x -d 'Enlarge a side-cut picture beyond filling the canvas, 1..8'
complete -c orvane-cli -s h -l help -d 'Show the help'
complete -c orvane-cli -l version -d 'Show the version'
