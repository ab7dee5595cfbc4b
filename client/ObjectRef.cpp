/*
 * Ties each reference to the life of its scene object: the constructor finds or adds a LifeToken
 * there and watches it weakly, so calls on a destroyed object do nothing or answer false.
 */
#include "client/ObjectRef.h"

namespace LettrixClient {

ObjectRef::ObjectRef(Platform::GameObject* object) : object_(object) {
    if (object == nullptr) return;
    LifeToken* life = object->GetComponent<LifeToken>();
    if (life == nullptr) life = &object->AddComponent<LifeToken>();
    alive_ = life->token;
}

bool ObjectRef::IsShowing() const {
    Platform::GameObject* object = get();
    return object != nullptr && object->ActiveSelf();
}

void ObjectRef::SetActive(bool isActive) const {
    if (Platform::GameObject* object = get()) object->SetActive(isActive);
}

}  // namespace LettrixClient
