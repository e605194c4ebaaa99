# The runtime's parts, each a folder under runtime/, lowest first. Both
# builds read this one list: the main build makes a library of each part
# (runtime/CMakeLists.txt, which declares what each stands on and which
# backend folders implement it), the browser build one library of them all
# (web/CMakeLists.txt). A platform's code is never in these folders: it
# lives under runtime/backend/<name>/, and each build names the backend
# folders it takes.
set(URNO_RUNTIME_PARTS base value storage render text library display app audio net web adext push)
