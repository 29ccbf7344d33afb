-- Opens the payload bay and lets the payload go, from the RMS work station: both door enable switches
-- and the door switch up on the payload-bay door panel (latch pairs, then the doors), both mechanism
-- power switches up, the radiator latches released and the radiators deployed, then panel A6's five
-- retention latch switches at RELEASE until the latch group lets the payload go. Saves
-- "PayloadBayOpen.scn". Written for Scenarios/Orvex/PayloadBay.scn.
local bay = require("Scripts.Orvex.PayloadBayLib")

for _, u in ipairs(bay.DOOR_ENABLE) do bay.door_switch(u, 1, true) end
bay.door_switch(bay.DOOR, 2, true)
-- The doors and their latches do not report on lines: the whole sequence takes about 176 s.
wait(180)
bay.log("doors open")

for _, u in ipairs(bay.MECH_POWER) do bay.door_switch(u, 1, true) end
for _, u in ipairs(bay.RADIATOR_LATCH) do bay.door_switch(u, 2, true) end
wait(27)
for _, u in ipairs(bay.RADIATOR) do bay.door_switch(u, 2, true) end
wait(44)
bay.log("radiators deployed")

bay.latch_switches(true)
bay.wait_for("payload released", 40, function() return bay.all_latches(bay.RELEASED) end)
-- Back to OFF, so the loaded run starts from the switches at rest.
bay.latch_switches(false)
wait(1)
save("PayloadBayOpen.scn")
