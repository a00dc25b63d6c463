-- A menu command that makes a vector layer above the selected one, and keeps a count in the preferences.
ScriptName = "TestNewLayer"
TestNewLayer = {}

function TestNewLayer:UILabel() return "New test layer" end
function TestNewLayer:LoadPrefs(prefs) self.made = prefs:GetInt("TestNewLayer.made", 0) end
function TestNewLayer:SavePrefs(prefs) prefs:SetInt("TestNewLayer.made", self.made) end

function TestNewLayer:Run(context)
    local layer = context:CreateNewLayer(1)
    layer:SetName("Made by a menu script")
    self.made = self.made + 1
end
