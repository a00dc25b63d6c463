#pragma once

// A forward declaration is enough for a reference parameter; a file that uses members of the
// context needs the full type. A definition must repeat the parameter exactly: with a const
// reference it would be a separate overload, and a row naming the function declared here would
// fail at link time.
struct CommandContext;

// The handlers that are not defined beside their rows of the command table, by the files that hold them.

// document_commands.cpp
void NewFromTemplate(CommandContext& context);
void NewEmptyDocument(CommandContext& context);
void OpenFile(CommandContext& context);
void OpenRecentFile(CommandContext& context);
void ClearRecentFiles(CommandContext& context);
void CloseDocument(CommandContext& context);
void SaveDocument(CommandContext& context);
void SaveDocumentAs(CommandContext& context);
void SaveAsTemplate(CommandContext& context);
void GatherMedia(CommandContext& context);
void EditProjectSettings(CommandContext& context);

// export_commands.cpp
void RenderFrame(CommandContext& context);
void ExportMovie(CommandContext& context);
void PreviewHTML5(CommandContext& context);
void ExportHTML5(CommandContext& context);
void ExportIBooksWidget(CommandContext& context);

// import_queue.cpp
void ImportFiles(CommandContext& context);

// scene_commands.cpp
void AddScene(CommandContext& context);
void DuplicateScene(CommandContext& context);
void DeleteScene(CommandContext& context);

// stacking_commands.cpp
void MoveSelectedLayer(CommandContext& context);
void ReverseLayerOrder(CommandContext& context);

// layer_commands.cpp
void SetSelectionLocked(CommandContext& context);
void UnlockAll(CommandContext& context);
void ToggleMotionAssist(CommandContext& context);
void ToggleSelectionVisibility(CommandContext& context);
void ArrangeSelectionIn3D(CommandContext& context);

// align_command.cpp
void AlignLayers(CommandContext& context);

// layout_commands.cpp
void ScatterPage(CommandContext& context);
void GridAlignPage(CommandContext& context);

// animation_commands.cpp
void RunAutoCamera(CommandContext& context);
void AddObjectStopPoint(CommandContext& context);
void AddCameraStopPoint(CommandContext& context);
void ClearPanelAnimation(CommandContext& context);
void ClearSceneAfterFrame(CommandContext& context);
void ClearObjectAfterFrame(CommandContext& context);
void ClearCameraAfterFrame(CommandContext& context);
void ShakeObject(CommandContext& context);
void SequenceVisibility(CommandContext& context);

// window_menu.cpp
void ToggleAudioRecording(CommandContext& context);

// help_menu.cpp
void OpenManual(CommandContext& context);
void OpenSupportLink(CommandContext& context);
void OpenContentFolder(CommandContext& context);
