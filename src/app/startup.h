#pragma once

/// What the web engine needs before the application object exists.
void prepareWebEngine();

/// Program-wide settings made right after the application object exists: the application title
/// (the failure report's caption), the icon, stand-ins for the window font where it is missing, and
/// Qt's own texts in the system's language.
void prepareApplication();
