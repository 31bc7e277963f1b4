# shellcheck shell=bash
# What a window manager does to the program's windows, for the end-to-end scripts: its close
# request (the close box, Alt+F4), and a real one, openbox, on the test's display. Sourced
# after harness.sh.

# Sends window WID the WM_DELETE_WINDOW message that a window manager sends for its close box
# or Alt+F4. (xdotool's windowclose destroys the X window instead, which no program can refuse,
# so it is not a close request.)
send_close_request() {
    local py
    py=$(command -v /usr/bin/python3 || command -v python3) || { _e2e_log "python3 not found"; return 2; }
    "$py" -I -S -c '
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
window = int(sys.argv[1], 0)
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
event.xclient.data[1] = 0  # CurrentTime
if not x.XSendEvent(d, window, 0, 0, ctypes.byref(event)):
    sys.exit(1)
x.XSync(d, 0)
' "$1"
}

# Starts openbox with its stock key bindings (Alt+F4 closes the focused window) on the test's
# display and waits until it manages the screen.
start_openbox() {
    _e2e_need_main_shell start_openbox
    command -v openbox >/dev/null || _e2e_die "openbox is not installed"
    e2e_spawn openbox --sm-disable
    e2e_wait_until 10 window_manager_running >/dev/null || _e2e_die "openbox did not start"
}

# True while a window manager that follows the desktop conventions owns the screen.
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The actions the window manager offers on window WID (_NET_WM_ALLOWED_ACTIONS), one a line.
allowed_actions() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed -n 's/^[^=]*= //p' | tr ',' '\n' | tr -d ' '
}

# The window manager's frame around WID: its parent below the root.
frame_of() {
    xwininfo -tree -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4; exit }'
}

# The id of the one visible window titled exactly TITLE at any depth: under a window manager
# the program's windows sit inside its frames, not on the root.
client_window() {
    local w name
    local -a found=()
    for w in $(xdotool search --onlyvisible --name "^$(_e2e_regex_quote "$1")\$" 2>/dev/null); do
        name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
        [[ "$name" == "$1" ]] && found+=("$(_e2e_wid_hex "$w")")
    done
    ((${#found[@]} == 1)) || return 1
    printf '%s\n' "${found[0]}"
}

# True when window WID's Motif hints leave the close function out, so a window manager that
# honours them draws no close box and offers no close (openbox offers it all the same).
hints_refuse_close() {
    local values flags functions
    values=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/^[^=]*= //p') || return 1
    [[ -n "$values" ]] || return 1
    IFS=', ' read -r flags functions _ <<<"$values"
    (((flags & 1) && !(functions & 1) && !(functions & 32)))
}

# Clicks the close button at the right end of the title bar that openbox puts over WID.
click_frame_close() {
    local frame x y w
    frame=$(frame_of "$1") || return 1
    read -r x y w _ <<<"$(e2e_geometry "$frame")" || return 1
    e2e_click $((x + w - 12)) $((y + 10))
}
