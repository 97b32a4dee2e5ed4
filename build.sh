#!/usr/bin/env bash
# ./build.sh run [player options]  installs, builds the optimised player and runs it on the game's
#                  content (Game/Content, written by WriteGameContent; in a window when a display is
#                  there), passing the options on; an input script whose first line is
#                  "# writer: <options>" runs on the sample level those sample-writer options write
# ./build.sh sample [player options] the same on the built-in sample level
# ./build.sh net [player options]  the sign-in milestone: the loopback server double plays the gate
#                  and the game server and prints every frame both ways while the headless player
#                  signs in from the sample level (25 s by default)
# ./build.sh ray [player options]  the ray-cast milestone: the headless player on the sample level
#                  whose camera casts a touch ray at the cube's box collider each frame (8 frames)
# ./build.sh sound [player options] the audio milestone: the headless player on the sample level
#                  whose speaker's script plays the tone and a one-shot chime, into out.wav (120 frames)
# ./build.sh physics [player options] the physics milestone: the headless player on the sample level
#                  where ten boxes fall onto the floor's mesh collider and a character controller
#                  walks over a step and along a wall, printing the scripts' lines (90 frames)
# ./build.sh navigation [player options] the carving milestone: the headless player on the sample
#                  level where one agent walks round a carving box that then moves off its lane and
#                  walks back straight, and another crosses an off-mesh link over a trench, printing
#                  where each is every ten frames (210 frames)
# ./build.sh joints [player options] the joints and wheels milestone: the headless player on the
#                  sample level where a constant force pushes a hinged door until its joint breaks
#                  (the script logs OnJointBreak with the force) and a car on four wheel colliders
#                  settles and rolls down a ramp, printing the scripts' lines, and a flag of cloth
#                  pinned to a pole drapes (200 frames; joints.png is the last frame)
# ./build.sh arm [player options] the Animator milestone: the headless player on the sample level
#                  with a skinned arm of three bones beside the shapes, its Animator's evaluated
#                  skeleton skinning it; the arm's script sets "waving" at frame 20 and fires "nod" at
#                  frame 40, printing the base layer's state every ten frames (50 frames; arm.png is
#                  the last frame)
# ./build.sh procedural [player options] the procedural-material milestone: the headless player on
#                  the sample level with a quad of a time-driven brick material whose mortar's grey
#                  follows "$time", run twice over a fresh user folder (30 frames, then 90), printing
#                  the frame each output arrived and writing bricks-30.png and bricks-90.png; the
#                  second run's first output comes from the disk cache the first wrote
# ./build.sh terrain [player options] the terrain milestone: the headless player on the sample level
#                  with a 513 x 513 terrain of a hill and a valley in two splats and a ball dropped
#                  onto it, printing the ball's rest height over Terrain.SampleHeight every ten
#                  frames (30 frames) and writing the last frame to terrain.png
# ./build.sh trees [player options] the trees milestone: the headless player on the terrain level
#                  planted with 2,000 trees of two prototypes and two grass layers, the camera flying
#                  over them, printing per frame the mesh trees, billboards and detail patches drawn
#                  (60 frames) and writing the last frame to trees.png
# ./build.sh physics-2d [player options] the 2D physics milestone: the headless player on the sample
#                  2D level where a box stack and a cart on two hinged wheels fall onto an edge floor,
#                  printing the scripts' lines (90 frames) and writing the last frame to physics-2d.png
# ./build.sh multiplayer the legacy multiplayer milestone: a server and two client peer harnesses on
#                  the sample writer's networking level; client 1 instantiates the level's player
#                  prefab, moves it for 100 frames and calls Say("hello", 7) buffered for everyone,
#                  client 2 joins late; each peer prints its player table, its views with their last
#                  positions and the calls it received (the ASan tests' build)
# ./build.sh goldens rewrites the golden screenshots of tests/Game/golden from their input scripts,
#                  for review (tests only compare with them)
# ./build.sh test  installs, builds and runs every test (the layering check, ASan+UBSan, TSan for
#                  concurrency suites, a plain optimised build for what cannot run under a
#                  sanitizer, the lint of managed references, a short run of every fuzz target, and
#                  the optimised fuzz build configured to see that every target would link there)
# ./build.sh fuzz  builds the fuzz targets optimised and runs each for OVRIN_FUZZ_SECONDS (480)
# ./build.sh bench builds the benchmarks (optimised), runs each briefly and prints one line per
#                  ratio of ours against its peer; with --check each on one quiet core (or as
#                  many as its name's "processors:N" declares), longer, and exits non-zero when a
#                  goal is missed
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

usage()
{
    echo "usage: ./build.sh run|sample|net|ray|sound|physics|navigation|joints|arm|procedural|terrain|trees|physics-2d [player options]" >&2
    echo "       ./build.sh multiplayer|goldens|test|fuzz|bench [--check]" >&2
    exit 2
}

# A command is checked before anything is installed or built: a mistyped one does nothing but say so.
case "${1:-}" in
run | sample | net | ray | sound | physics | navigation | joints | arm | procedural | terrain | trees | physics-2d) ;;
multiplayer | goldens | test | fuzz) [[ $# -eq 1 ]] || usage ;;
bench) [[ $# -eq 1 || ($# -eq 2 && "$2" == --check) ]] || usage ;;
*) usage ;;
esac

./setup.sh "$1"

# Share compiler-cache entries between checkouts of the tree (worktrees, CI's fresh clone).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

configure() # <dir> <sanitizer> <build type> [extra cmake args]
{
    local dir=$1 sanitize=$2 type=$3
    shift 3
    # A tree configured earlier with another compiler is configured afresh: CMake keeps the first.
    local compiler
    compiler=$(command -v "${CXX:-c++}")
    if [[ -f "$dir/CMakeCache.txt" ]] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$compiler\$" "$dir/CMakeCache.txt"; then
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    cmake -S "$root" -B "$dir" -G Ninja -DOVRIN_SANITIZE="$sanitize" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

sample_bundle() # <name> [writer options]: the optimised player and build/release/<name>, written afresh
{
    local name=$1
    shift
    configure build/release none Release -DOVRIN_BUILD_TESTS=OFF
    cmake --build build/release --target OvrinPlayer WriteSampleDataFolder -j "$jobs"
    rm -rf "build/release/$name"
    ./build/release/bin/WriteSampleDataFolder "build/release/$name" "$@"
}

passed=0
failed=0
failures=()
phase_start=$SECONDS
phase_done() # <what>: CI's log shows where the time goes
{
    echo "phase $1: $((SECONDS - phase_start)) s"
    phase_start=$SECONDS
}

run_tests() # <dir> <sanitizer> <build type> [cmake args]
{
    local dir=$1 sanitize=$2 type=$3
    shift 3
    configure "$dir" "$sanitize" "$type" "$@"
    phase_done "$dir configure"
    cmake --build "$dir" --target ovrin_tests -j "$jobs"
    phase_done "$dir build"
    local count
    count=$(ctest --test-dir "$dir" -N | sed -n 's/^Total Tests: //p')
    [[ "${count:-0}" -gt 0 ]] || return 0
    local status=0 group
    : >"$dir/ctest.log"
    # The game's milestones mostly wait: each player keeps the display's pace against the server
    # doubles (tests/Shell/GameScriptRun.cpp), so twice as many of them run at once (at most four
    # more than the processors, for memory).
    local paced='^GameMilestone\.' paced_jobs=$((jobs * 2 < jobs + 4 ? jobs * 2 : jobs + 4))
    for group in "-E $paced -j $jobs" "-R $paced -j $paced_jobs"; do
        # shellcheck disable=SC2086 # the group's words are options
        ctest --test-dir "$dir" --output-on-failure --no-tests=ignore $group --timeout 300 | tee -a "$dir/ctest.log" || status=$?
    done
    local bad total
    read -r bad total < <(sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1 \2/p' "$dir/ctest.log" |
        awk '{ bad += $1; total += $2 } END { print bad + 0, total + 0 }')
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    [[ $status -eq 0 ]] || failures+=("$dir")
    phase_done "$dir test"
}

# Runs one fuzz target from its seed corpus (if any) and leaves its exit status beside its log.
fuzz_one() # <dir> <target> <corpus>
{
    local work="$1/corpus/$2"
    mkdir -p "$work"
    local seeds=()
    [[ -d "$3" ]] && seeds=("$3")
    local status=0
    # 0 seconds: the seeds only (libFuzzer's -max_total_time=0 would mean no limit).
    local limit=(-max_total_time="$fuzz_seconds")
    [[ $fuzz_seconds -gt 0 ]] || limit=(-runs=0)
    "$1/bin/$2" "${limit[@]}" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$1/$2-" \
        "$work" "${seeds[@]}" >"$1/$2.log" 2>&1 || status=$?
    echo "$status" >"$1/$2.status"
}

# Runs every fuzz target built in <dir>, one per core at a time; a crash or leak fails the run.
run_fuzz() # <dir>
{
    local target corpus targets=()
    while read -r target corpus; do
        [[ -n "$target" ]] || continue
        [[ $(jobs -rp | wc -l) -lt $jobs ]] || wait -n || true
        rm -f "$1/$target.status"
        fuzz_one "$1" "$target" "$corpus" </dev/null &
        targets+=("$target")
    done <"$1/fuzz-targets.txt"
    wait
    for target in "${targets[@]}"; do
        if [[ "$(cat "$1/$target.status" 2>/dev/null)" == 0 ]]; then
            passed=$((passed + 1))
            echo "fuzz $target: clean"
        else
            failed=$((failed + 1))
            failures+=("$target")
            tail -40 "$1/$target.log"
        fi
    done
    phase_done "$1 fuzz"
}

# The optimised fuzz build, configured but not compiled (seconds, where building it would cost as
# much again as the ASan build): the ASan build has linked every fuzz target from the same
# configuration, and the flavours differ only in flags and in which libraries they define. Every
# fuzz target refuses a name that is no library in its flavour (LINK_LIBRARIES_ONLY_TARGETS), so
# this fails on a target that would not link there, or on a target only one flavour makes.
# The tree is removed after the check: its compile commands name generated headers it never made,
# which the managed-pointer lint would try to read.
run_fuzz_configure()
{
    local dir=build/fuzz-configure
    if CC=clang CXX=clang++ configure "$dir" fuzz RelWithDebInfo && cmp build/asan/fuzz-targets.txt "$dir/fuzz-targets.txt"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("fuzz build configuration")
    fi
    rm -rf "$dir"
    phase_done "fuzz build configuration"
}

# The benchmarks' build in <dir> configured and its generated sources written (seconds), not
# compiled: no build of the tests compiles the benchmarks, and this gives the lint their own
# definitions and generated headers. The generators' commands run as ninja lists them, since ninja
# would first build the libraries of their targets.
generate_bench_sources() # <dir>
{
    configure "$1" none Release -DOVRIN_BUILD_TESTS=OFF -DOVRIN_BUILD_BENCH=ON || return
    local generated
    generated=$(ninja -C "$1" -t targets rule CUSTOM_COMMAND)
    # The message classes' .tav files first: the class generator reads them.
    # shellcheck disable=SC2046 # one word a file
    ninja -C "$1" -t commands -s $(grep '\.tav$' <<<"$generated") $(grep -E '\.(h|hpp)$' <<<"$generated") |
        awk '!seen[$0]++' | bash -e
}

# The managed-pointer lint: first on its own files of mistakes and safe forms, then on the tree,
# the benchmarks included. Their tree goes after it: a later lint would read its headers stale.
run_lint()
{
    export OVRIN_LINT_JOBS=$jobs
    if generate_bench_sources build/bench-lint && tools/lint/managed_pointers.py --self-test && tools/lint/managed_pointers.py; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("managed-pointer lint")
    fi
    rm -rf build/bench-lint
    phase_done "managed-pointer lint"
}

# The class generator's parser and its errors, on its table of .tav cases. It needs no build.
run_tavgen()
{
    if tools/tavgen/tavgen.py --self-test; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("class generator self-test")
    fi
    phase_done "class generator self-test"
}

# The layering check: first on its own small trees, then on the tree. It needs no build.
run_layers()
{
    if tools/layers/check_layers.py --self-test && tools/layers/check_layers.py; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("layering check")
    fi
    phase_done "layering check"
}

# What managed code costs to write: the form's files against C# references of the same classes.
run_tokens()
{
    if tools/tokens/count_tokens.py --self-test && tools/tokens/count_tokens.py --max-ratio 1.4; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("token count")
    fi
    phase_done "token count"
}

# The game's harness (./build.sh run, ./build.sh sample, ./build.sh goldens) over the built release
# player, in the current folder (where an input script's shots land): run_game <game|sample>
# [player options]. "game" writes the game's content (WriteGameContent Game/Content) into
# build/release/GameBundle/Data; "sample" the sample bundle build/release/SampleBundle with the
# network client's gate. An input script whose first line is "# writer: <options>" runs on the
# sample level those writer options make (tests/UIKit/scripts/widgets.txt: "# writer: --uikit
# widgets") whichever the content; a line "# player: <options>" among its leading comments gives the
# player options of its own (tests/Game/scripts/tables.txt: "# player: -width 1280 -height 720"), and
# a line "# server: <file>" the server settings the game's content is written with instead of its own
# (tests/Game/scripts/login.txt: "# server: login-server.json", beside the script), and a line
# "# without: <table> <id>" a row its content is written without (tests/Game/scripts/
# tutorial-undialogued.txt: "# without: GuideDialouge 3010002"), and a line "# with: <table> <row>"
# a row written in place of its content's row of the same id (tests/Game/scripts/
# tutorial-lost-battle.txt: "# with: MonsterTeam 60001,..."), and a line "# control: <command>" a
# command sent to the game-server double's control before the player starts (tests/Game/scripts/
# tutorial-intensify.txt: "# control: {"cmd": "guide", "accid": 10041, "ids": [3010]}").
run_game()
{
    local content=$1
    shift
    # The game's harness: the game-server double over the sample world and the resource server's
    # double over the content's server side, on loopback ports, their addresses given to the player
    # as settings (a real server is the same setting); both stop with the player. Each prints its
    # ports first; their request logs are under build/release/run.
    run_dir="$root/build/release/run"
    rm -rf "$root/build/release/SampleBundle" "$root/build/release/GameBundle" "$run_dir"
    mkdir -p "$run_dir"
    # A script's "# world: <file>" among its leading comments names the double's world
    # (tests/Game/doubles/worlds), the sample world otherwise.
    local world=sample.json before="" option control=""
    for option in "$@"; do
        if [[ "$before" == "-input" && -f "$option" ]]; then
            local named
            named=$(sed -n '/^#/!q; s/^# world: //p' "$option" | head -n 1)
            [[ -n "$named" ]] && world=$named
            # A world is a file of the doubles' worlds folder, never a path out of it.
            if [[ ! "$world" =~ ^[A-Za-z0-9._-]+$ || "$world" == .* ]]; then
                echo "$option: \"# world: $world\" names no world of tests/Game/doubles/worlds" >&2
                return 2
            fi
            control=$(sed -n '/^#/!q; s/^# control: //p' "$option" | head -n 1)
        fi
        before=$option
    done
    exec {game_out}< <(exec /usr/bin/python3 -u "$root/tests/Game/doubles/game_server.py" --serve \
        --world "$root/tests/Game/doubles/worlds/$world" --log "$run_dir/game-requests.log")
    game_pid=$!
    trap 'kill "$game_pid" ${http_pid:+"$http_pid"} 2>/dev/null || true' EXIT
    read -r game_ports <&"$game_out"
    gate=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["gate"])' "$game_ports")
    # Its "# control: <command>" goes to the double's control port before the player starts
    # (tests/Game/scripts/tutorial-intensify.txt starts its account at a tutorial step).
    if [[ -n "$control" ]]; then
        python3 -c '
import json, socket, sys
with socket.create_connection(("127.0.0.1", json.loads(sys.argv[1])["control"])) as connection:
    stream = connection.makefile("rw")
    stream.write(sys.argv[2] + "\n")
    stream.flush()
    answer = stream.readline()
if not json.loads(answer or "{}").get("ok"):
    sys.exit("the game-server double refused the control command " + sys.argv[2] + ": " + answer)
' "$game_ports" "$control" || return 1
    fi
    local writer_options=() player_options=() previous="" argument server="" without="" with="" prefs=""
    for argument in "$@"; do
        if [[ "$previous" == "-input" && -f "$argument" ]]; then
            local first own
            first=$(head -n 1 "$argument")
            if [[ "$first" == "# writer: "* ]]; then
                read -r -a writer_options <<<"${first#\# writer: }"
                content=sample
            fi
            own=$(sed -n '/^#/!q; s/^# player: //p' "$argument" | head -n 1)
            [[ -n "$own" ]] && read -r -a player_options <<<"$own"
            server=$(sed -n '/^#/!q; s/^# server: //p' "$argument" | head -n 1)
            [[ -n "$server" ]] && server="$(dirname "$argument")/$server"
            without=$(sed -n '/^#/!q; s/^# without: //p' "$argument" | head -n 1)
            with=$(sed -n '/^#/!q; s/^# with: //p' "$argument" | head -n 1)
            prefs=$(sed -n '/^#/!q; s/^# prefs: //p' "$argument" | head -n 1)
            [[ -n "$prefs" ]] && prefs="$(dirname "$argument")/$prefs"
        fi
        previous=$argument
    done
    local bundle served
    if [[ "$content" == game ]]; then
        bundle="$root/build/release/GameBundle"
        served="$bundle/Data/server"
        # A script's "# server: <file>" (beside it) takes the place of the content's server settings.
        local sources="$root/Game/Content"
        # Its "# without: <table> <id>" leaves that row out of the content's table, its
        # "# with: <table> <row>" puts the row in place of the one of its id.
        if [[ -n "$server" || -n "$without" || -n "$with" ]]; then
            sources="$run_dir/content"
            cp -r "$root/Game/Content" "$sources"
            [[ -n "$server" ]] && cp "$server" "$sources/Server/Server.json"
            if [[ -n "$without" ]]; then
                local table row
                read -r table row <<<"$without"
                # A table of the content's Tables folder, never a path out of the run's copy.
                if [[ ! "$table" =~ ^[A-Za-z0-9_]+$ || ! -f "$root/Game/Content/Tables/$table.csv" ]]; then
                    echo "\"# without: $table ...\" names no table of Game/Content/Tables" >&2
                    return 2
                fi
                grep -v "^$row," "$root/Game/Content/Tables/$table.csv" >"$sources/Tables/$table.csv"
            fi
            if [[ -n "$with" ]]; then
                local table row
                read -r table row <<<"$with"
                # A table of the content's Tables folder, never a path out of the run's copy.
                if [[ ! "$table" =~ ^[A-Za-z0-9_]+$ || ! -f "$root/Game/Content/Tables/$table.csv" ]]; then
                    echo "\"# with: $table ...\" names no table of Game/Content/Tables" >&2
                    return 2
                fi
                awk -v row="$row" 'BEGIN { id = row; sub(/,.*/, "", id) } index($0, id ",") == 1 { print row; next } { print }' \
                    "$root/Game/Content/Tables/$table.csv" >"$sources/Tables/$table.csv"
            fi
        fi
        "$root/build/release/bin/WriteGameContent" "$sources" "$bundle/Data"
    else
        bundle="$root/build/release/SampleBundle"
        served="$bundle"
        "$root/build/release/bin/WriteSampleDataFolder" "$bundle" --gate "127.0.0.1:$gate" "${writer_options[@]}"
    fi
    exec {http_out}< <(exec /usr/bin/python3 -u "$root/tests/Game/doubles/http_server.py" --serve \
        --log "$run_dir/http-requests.log" "$served")
    http_pid=$!
    read -r http_ports <&"$http_out"
    resources=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["http"])' "$http_ports")
    # A script's "# prefs: <file>" (beside it) runs on a user folder of its own under the run's,
    # with those preferences as an earlier run would have left them (the player's own stay alone).
    local environment=(OVRIN_BUNDLE_PATH="$bundle")
    if [[ -n "$prefs" ]]; then
        environment+=(OVRIN_USER_DATA_PATH="$run_dir/user")
        python3 "$root/tests/Game/doubles/preferences.py" "$run_dir/user" "$prefs"
    fi
    env "${environment[@]}" "$root/build/release/bin/OvrinPlayer" -gate "127.0.0.1:$gate" \
        -resources "http://127.0.0.1:$resources/" "${player_options[@]}" "$@" &
    player_pid=$!
    # SIGTERM, SIGINT and SIGHUP sent to the run reach the player, which ends as it would alone.
    trap 'kill -TERM "$player_pid" 2>/dev/null || true' TERM INT HUP
    status=0
    while kill -0 "$player_pid" 2>/dev/null; do
        wait "$player_pid" && status=0 || status=$?
    done
    return "$status"
}

case "${1:-}" in
run | sample)
    configure build/release none Release -DOVRIN_BUILD_TESTS=OFF
    cmake --build build/release -j "$jobs"
    content=$([[ "$1" == run ]] && echo game || echo sample)
    shift
    run_game "$content" "$@" && exit 0 || exit $?
    ;;
goldens)
    # Rewrites each golden screenshot (tests/Game/golden/<script>.png) from the after.png of its
    # input script (tests/Game/scripts/<script>.txt), run headless by the harness, for review: the
    # difference image against the golden it replaces goes beside it (<script>.diff.png, not
    # committed). Tests never write goldens.
    configure build/release none Release -DOVRIN_BUILD_TESTS=OFF
    cmake --build build/release -j "$jobs"
    for script in tests/Game/scripts/*.txt; do
        grep -q '^ *\(@[+0-9]* *\)\?shot after\.png' "$script" || continue
        name=$(basename "$script" .txt)
        shots="$root/build/release/goldens/$name"
        rm -rf "$shots"
        mkdir -p "$shots"
        # A script that fails writes no golden.
        # A script whose first line is "# content: game" runs on the game's content, the others on the sample.
        content=sample
        [[ "$(head -n 1 "$script")" == "# content: game" ]] && content=game
        if ! (cd "$shots" && run_game "$content" -headless -input "$root/$script") >"$shots/player.log" 2>&1; then
            tail -20 "$shots/player.log"
            echo "$script failed: its golden is left as it was (the run's output: $shots/player.log)" >&2
            exit 1
        fi
        golden="tests/Game/golden/$name.png"
        if [[ -f "$golden" ]]; then
            compare -metric PAE "$golden" "$shots/after.png" "tests/Game/golden/$name.diff.png" 2>&1 | sed "s|^|$name: peak difference |" || true
            echo
        fi
        cp "$shots/after.png" "$golden"
        echo "wrote $golden"
        # A script shooting several screens names its other shots "<script>-<what>.png": each is
        # the golden of that name. The milestones compare their shots only with goldens so named.
        for shot in "$shots/$name"-*.png; do
            [[ -f "$shot" ]] || continue
            cp "$shot" "tests/Game/golden/$(basename "$shot")"
            echo "wrote tests/Game/golden/$(basename "$shot")"
        done
    done
    ;;
ray)
    shift
    sample_bundle RaySampleBundle --ray-probe
    # The probe's lines only: what each frame's ray hit, its distance and normal.
    OVRIN_BUNDLE_PATH="$root/build/release/RaySampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 8 "$@" |
        grep --line-buffered '^RayProbe:'
    ;;
sound)
    shift
    sample_bundle SoundSampleBundle --sound-check
    # The sound check's lines; the mix goes to out.wav and the last frame, with the test camera on
    # the webcam screen, to sound.png in the current folder.
    OVRIN_BUNDLE_PATH="$root/build/release/SoundSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 120 \
        -audio-out out.wav -test-camera -screenshot sound.png "$@" | grep --line-buffered '^SoundCheck:'
    ;;
physics)
    shift
    sample_bundle PhysicsSampleBundle --physics
    # The boxes' collisions, the walker's hits (each collider once) and where its driver took it.
    OVRIN_BUNDLE_PATH="$root/build/release/PhysicsSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 90 "$@" |
        grep --line-buffered -E '^(CollisionLog|ControllerHitLog|WalkerDriver): '
    ;;
navigation)
    shift
    sample_bundle NavigationSampleBundle --nav-carving
    # Where the walkers and the carving box are every ten frames, and when a walker takes the link.
    OVRIN_BUNDLE_PATH="$root/build/release/NavigationSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 210 "$@" |
        grep --line-buffered -E '^(NavWalker|CarveBoxMover): '
    ;;
joints)
    shift
    sample_bundle JointsSampleBundle --joints
    # The door's break and where the car is every ten frames; the shot of the draped flag in the current folder.
    OVRIN_BUNDLE_PATH="$root/build/release/JointsSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 200 \
        -screenshot joints.png "$@" |
        grep --line-buffered -E '^(JointBreakLog|CarLog): '
    ;;
arm)
    shift
    sample_bundle ArmSampleBundle --skinned-arm
    # The arm's state as its script logs it; the shot of the last frame in the current folder.
    OVRIN_BUNDLE_PATH="$root/build/release/ArmSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 50 \
        -screenshot arm.png "$@" | grep --line-buffered '^ArmWaver: '
    ;;
procedural)
    shift
    sample_bundle ProceduralSampleBundle --procedural
    # A fresh user folder, so the first run computes and writes the cache the second reads.
    user="$root/build/release/ProceduralUserData"
    rm -rf "$user"
    for frames in 30 90; do
        echo "-frames $frames:"
        OVRIN_BUNDLE_PATH="$root/build/release/ProceduralSampleBundle" OVRIN_USER_DATA_PATH="$user" \
            ./build/release/bin/OvrinPlayer -headless -frames "$frames" -screenshot "bricks-$frames.png" "$@" |
            grep --line-buffered '^ProceduralTrace: '
    done
    ;;
terrain)
    shift
    sample_bundle TerrainSampleBundle --terrain
    # The ball's height and the terrain's under it; the shot in the current folder.
    OVRIN_BUNDLE_PATH="$root/build/release/TerrainSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 30 \
        -screenshot terrain.png "$@" | grep --line-buffered '^TerrainRestLog: '
    ;;
trees)
    shift
    sample_bundle TreesSampleBundle --trees
    # What each frame drew as the camera flies; the shot of the last frame in the current folder.
    OVRIN_BUNDLE_PATH="$root/build/release/TreesSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 60 \
        -screenshot trees.png "$@" | grep --line-buffered '^TreeFlight: '
    ;;
physics-2d)
    shift
    sample_bundle Physics2DSampleBundle --physics-2d
    # Each body's 2D collisions and the probe's downward ray each frame; the shot in the current folder.
    OVRIN_BUNDLE_PATH="$root/build/release/Physics2DSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 90 \
        -screenshot physics-2d.png "$@" | grep --line-buffered -E '^(CollisionLog2D|GroundProbe2D): '
    ;;
multiplayer)
    # The peer harness is a program of the networking tests, which run in the ASan build: configured
    # as the tests configure it.
    CC=clang CXX=clang++ configure build/asan address Debug -DCMAKE_UNITY_BUILD=ON
    cmake --build build/asan --target NetworkingTests -j "$jobs"
    # The scenario's test writes the level and drives the three peers; its reports and verdict only.
    ./build/asan/bin/NetworkingTests --gtest_filter='NetworkHarness.OnTheSampleNetworkingLevel*' |
        sed -n '/^server:$/,/final position/p'
    ;;
net)
    configure build/release none Release -DOVRIN_BUILD_TESTS=OFF
    cmake --build build/release --target OvrinPlayer WriteSampleDataFolder -j "$jobs"
    shift
    # The double prints its ports first, then every frame it reads (<-) and sends (->).
    exec {double_out}< <(exec /usr/bin/python3 -u tests/Game/doubles/game_server.py --sign-in)
    double_pid=$!
    trap 'kill "$double_pid" 2>/dev/null || true' EXIT
    read -r ports <&"$double_out"
    gate=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["gate"])' "$ports")
    rm -rf build/release/NetSampleBundle
    ./build/release/bin/WriteSampleDataFolder build/release/NetSampleBundle --gate "127.0.0.1:$gate"
    sed -u 's/^/server: /' <&"$double_out" &
    # 750 frames at 30 a second: the sign-in and three heartbeats, 10 s apart. The player's
    # lines of the network client pass; the engine's other lines and the log's call sites are left out.
    OVRIN_BUNDLE_PATH="$root/build/release/NetSampleBundle" ./build/release/bin/OvrinPlayer -headless -frames 750 "$@" |
        grep --line-buffered -E 'MsgId:|SetconState|connetct|Set =====>|Reconnect|SampleSignIn|lost server|network start' |
        grep --line-buffered -v -E '^[A-Za-z.]+:[A-Za-z_]+\(.*\)$' | sed -u 's/^/player: /'
    ;;
test)
    # Allocation stacks of 16 frames (30 by default) still reach the caller past the engine
    # allocator's own frames; unwinding them at every allocation was a tenth of the ASan tests' time.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=16 UBSAN_OPTIONS=print_stacktrace=1
    export TSAN_OPTIONS=halt_on_error=1 GTEST_COLOR=no
    run_layers
    run_tavgen
    run_tokens
    # The ASan build uses clang, which compiles the tests much faster, and makes the fuzz targets
    # from the same objects, for a short run of each. The TSan and plain builds use gcc, the
    # player's compiler (its shared TSan runtime lets the engine's operator new stand): they run
    # tests, not benchmarks. TSan's concurrency suites are brief, so its build is unoptimised (a
    # fifth less compile time; the sanitizer adds its line tables); the plain build, which runs
    # the scripts, is at -O1 without debug information (its reports are the tests' own). Every
    # build compiles an area's library files in batches (unity builds; fuzz files stay single, and
    # test files but those of the BATCHED areas), which takes less than half the time.
    # Each sanitizer build's executables go once they have run: every one links the whole engine
    # it needs (the ASan tests 6 GB, its fuzz targets 14 GB), and all of them at once would not
    # fit on CI's disk. The objects stay, for a rerun and for the lint's flags.
    CC=clang CXX=clang++ run_tests build/asan address Debug -DCMAKE_UNITY_BUILD=ON
    rm -rf build/asan/bin
    cmake --build build/asan --target ovrin_fuzz -j "$jobs"
    phase_done "build/asan fuzz build"
    # Brief runs (on a machine of few cores the seed corpora only, so the whole test stays within
    # CI's time: each target still runs its whole seed corpus; `./build.sh fuzz` is the long campaign).
    fuzz_seconds=${OVRIN_FUZZ_SECONDS:-$((jobs >= 4 ? 20 : 0))}
    run_fuzz build/asan
    rm -rf build/asan/bin
    run_fuzz_configure
    run_tests build/tsan thread RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON
    rm -rf build/tsan/bin
    run_tests build/plain none RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON
    run_lint
    echo "tests: $passed passed, $failed failed"
    # The failed tests' own output again, last, where a log cut to its tail still shows it.
    for dir in build/asan build/tsan build/plain; do
        [[ -f "$dir/ctest.log" ]] && grep -q 'tests FAILED' "$dir/ctest.log" || continue
        echo "== failed in $dir:"
        awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .*(\*\*\*|Failed|Exception|Timeout)/ { show = 1; n = 0 }
             /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed/ || /^ +Start +[0-9]+:/ { show = 0 }
             show && n++ < 80' "$dir/ctest.log"
        sed -n '/tests FAILED/,$p' "$dir/ctest.log"
    done
    [[ ${#failures[@]} -eq 0 ]] || { echo "failing builds: ${failures[*]}" >&2; exit 1; }
    ;;
fuzz)
    # Optimised targets (-O1) for long runs; the tests' build makes unoptimised ones. The newer
    # clang's libFuzzer runs most targets 1.3 to 2 times as fast (setup.sh fuzz installs it).
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    CC=clang-19 CXX=clang++-19 configure build/fuzz fuzz RelWithDebInfo
    cmake --build build/fuzz --target ovrin_fuzz -j "$jobs"
    fuzz_seconds=${OVRIN_FUZZ_SECONDS:-480}
    run_fuzz build/fuzz
    echo "fuzz: $passed clean, $failed failed"
    [[ ${#failures[@]} -eq 0 ]] || { echo "failing targets: ${failures[*]}" >&2; exit 1; }
    ;;
bench)
    configure build/bench none Release -DOVRIN_BUILD_TESTS=OFF -DOVRIN_BUILD_BENCH=ON
    cmake --build build/bench -j "$jobs"
    # Brief runs: enough to see where each path stands (OVRIN_BENCH_MIN_TIME runs them longer).
    # --check runs each benchmark on the cores that are quietest as it starts, long enough for
    # stable pairs, and fails when a goal is missed: one core, or N for a benchmark whose name
    # declares that its threads need N processors (".../processors:N").
    check=()
    min_time=${OVRIN_BENCH_MIN_TIME:-0.05}
    if [[ "${2:-}" == "--check" ]]; then
        check=(--check)
        min_time=${OVRIN_BENCH_MIN_TIME:-0.5}
    fi
    reports=() broken=()
    # One run of a benchmark into <report>.json and .log; a run that fails is named with its log's
    # end and fails the command once every other has run.
    run_bench() # <report> <command...>
    {
        local report=$1 status=0
        shift
        rm -f "$report.json"
        "$@" --benchmark_min_time="$min_time" --benchmark_out="$report.json" --benchmark_out_format=json \
            >"$report.log" 2>&1 || status=$?
        if [[ $status -ne 0 || ! -s "$report.json" ]]; then
            tail -20 "$report.log" >&2
            echo "$(basename "$report"): the benchmark stopped with status $status (its log: $report.log)" >&2
            broken+=("$(basename "$report")")
            return
        fi
        reports+=("$report.json")
    }
    benches=(build/bench/bin/*Bench)
    [[ -x "${benches[0]}" ]] || { echo "no benchmark was built in build/bench/bin" >&2; exit 1; }
    for bench in "${benches[@]}"; do
        out="build/bench/$(basename "$bench")"
        if [[ ${#check[@]} -eq 0 ]] || ! command -v taskset >/dev/null; then
            run_bench "$out" "$bench"
            continue
        fi
        many=$("$bench" --benchmark_list_tests | sed -n 's|.*/processors:\([0-9]*\).*|\1|p' | sort -un | grep -vx 1 | paste -sd '|' || true)
        for processors in 1 ${many//|/ }; do
            if [[ $processors -gt 1 ]]; then
                filter="/processors:$processors(/|\$)" report="$out.processors-$processors"
            else
                filter=${many:+"-/processors:($many)(/|\$)"} report=$out
            fi
            pin=()
            cores=$(python3 bench/quiet_core.py "$processors")
            [[ -z "$cores" ]] || pin=(taskset -c "$cores")
            run_bench "$report" "${pin[@]}" "$bench" --benchmark_filter="${filter:-.}"
        done
    done
    status=0
    python3 bench/print_ratios.py "${check[@]}" "${reports[@]}" || status=$?
    if [[ ${#broken[@]} -gt 0 ]]; then
        echo "${#broken[@]} benchmarks did not run to their end: ${broken[*]}" >&2
        exit 1
    fi
    exit "$status"
    ;;
esac
