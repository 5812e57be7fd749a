// The engine layer in one include: objects, components, scenes, routines, time, input,
// triggers, widgets, preference store, resources, settings assets and the log.
#pragma once

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"
#include "platform/engine/Look.h"
#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/engine/Render.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SettingsAsset.h"
#include "platform/engine/Time.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"
#include "platform/tween.h"
