#include "blackboardsavemanager.h"

#include <utility>

BlackBoardSaveManager *BlackBoardSaveManager::s_instance = nullptr;

void BlackBoardSaveManager::Destroy()
{
    delete std::exchange(s_instance, nullptr);
}
