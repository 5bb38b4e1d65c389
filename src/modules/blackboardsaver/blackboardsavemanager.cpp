#include "blackboardsavemanager.h"

#include <utility>

BlackBoardSaveManager *BlackBoardSaveManager::s_instance = nullptr;

BlackBoardSaveManager *BlackBoardSaveManager::Instance()
{
    if (!s_instance)
        s_instance = new BlackBoardSaveManager;
    return s_instance;
}

void BlackBoardSaveManager::Destroy()
{
    delete std::exchange(s_instance, nullptr);
}
