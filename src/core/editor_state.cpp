/*
 * Defines the one shared EditorState, starting from its member defaults.
 */
#include "core/editor_state.h"

EditorState editorState;
