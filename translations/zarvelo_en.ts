<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AlbumBadge</name>
    <message>
        <source>专辑</source>
        <translation>Album</translation>
    </message>
</context>
<context>
    <name>Colour</name>
    <message>
        <source>红</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>橙</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>黄</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>绿</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>紫</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>紫红</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>青</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>蓝</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>褐</source>
        <translation>Brown</translation>
    </message>
    <message>
        <source>白</source>
        <translation>White</translation>
    </message>
    <message>
        <source>黑</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>灰</source>
        <translation>Grey</translation>
    </message>
</context>
<context>
    <name>ListHeading</name>
    <message>
        <source>推荐</source>
        <translation>Featured</translation>
    </message>
    <message>
        <source>搜索“%1”</source>
        <translation>Search “%1”</translation>
    </message>
    <message>
        <source>颜色：%1</source>
        <translation>Colour: %1</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>专辑「%1」</source>
        <translation>Album “%1”</translation>
    </message>
    <message>
        <source>专辑「%1」 · %2</source>
        <translation>Album “%1” · %2</translation>
    </message>
    <message>
        <source>共 %1 张</source>
        <translation>%1 in all</translation>
    </message>
</context>
<context>
    <name>Skin</name>
    <message>
        <source>壁纸库</source>
        <translation>Gallery</translation>
    </message>
    <message>
        <source>我的壁纸</source>
        <translation>Mine</translation>
    </message>
    <message>
        <source>合作频道</source>
        <translation>Partners</translation>
    </message>
    <message>
        <source>本地壁纸</source>
        <translation>My picture</translation>
    </message>
    <message>
        <source>自动换壁纸</source>
        <translation>Auto change</translation>
    </message>
    <message>
        <source>没有找到相关的壁纸</source>
        <translation>No wallpapers found</translation>
    </message>
    <message>
        <source>还没有壁纸，去壁纸库看看吧</source>
        <translation>No wallpapers yet. Have a look in the gallery</translation>
    </message>
    <message>
        <source>还没有收藏的壁纸</source>
        <translation>No favourites yet</translation>
    </message>
    <message>
        <source>还没有设置过壁纸</source>
        <translation>No wallpaper set yet</translation>
    </message>
    <message>
        <source>还没有头像</source>
        <translation>No avatars yet</translation>
    </message>
    <message>
        <source>设为壁纸</source>
        <translation>Set wallpaper</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>按颜色找壁纸</source>
        <translation>Find by colour</translation>
    </message>
</context>
<context>
    <name>TAutoChangeControls</name>
    <message>
        <source>停止自动更换</source>
        <translation>Stop changing</translation>
    </message>
    <message>
        <source>每三分钟</source>
        <translation>Every 3 minutes</translation>
    </message>
    <message>
        <source>每五分钟</source>
        <translation>Every 5 minutes</translation>
    </message>
    <message>
        <source>每十分钟</source>
        <translation>Every 10 minutes</translation>
    </message>
    <message>
        <source>每二十分钟</source>
        <translation>Every 20 minutes</translation>
    </message>
    <message>
        <source>每三十分钟</source>
        <translation>Every 30 minutes</translation>
    </message>
    <message>
        <source>每一小时</source>
        <translation>Every hour</translation>
    </message>
    <message>
        <source>每两小时</source>
        <translation>Every 2 hours</translation>
    </message>
    <message>
        <source>每天</source>
        <translation>Every day</translation>
    </message>
    <message>
        <source>自动更换壁纸：</source>
        <translation>Changing automatically: </translation>
    </message>
    <message>
        <source>自动更换间隔</source>
        <translation>Change interval</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>手气</source>
        <translation>Lucky</translation>
    </message>
    <message>
        <source>我的壁纸 - 足迹</source>
        <translation>Mine - History</translation>
    </message>
    <message>
        <source>我的壁纸 - 收藏</source>
        <translation>Mine - Favourites</translation>
    </message>
    <message>
        <source>我的壁纸 - 全部</source>
        <translation>Mine - All</translation>
    </message>
    <message>
        <source>找壁纸 - </source>
        <translation>Search - </translation>
    </message>
</context>
<context>
    <name>TAutoListName</name>
    <message>
        <source>推荐</source>
        <translation>Featured</translation>
    </message>
    <message>
        <source>找壁纸 - %1</source>
        <translation>Search - %1</translation>
    </message>
    <message>
        <source>我的壁纸 - 全部</source>
        <translation>Mine - All</translation>
    </message>
    <message>
        <source>我的壁纸 - 收藏</source>
        <translation>Mine - Favourites</translation>
    </message>
    <message>
        <source>我的壁纸 - 足迹</source>
        <translation>Mine - History</translation>
    </message>
    <message>
        <source>手气</source>
        <translation>Lucky</translation>
    </message>
    <message>
        <source>颜色 - %1</source>
        <translation>Colour - %1</translation>
    </message>
    <message>
        <source>分类 %1</source>
        <translation>Category %1</translation>
    </message>
</context>
<context>
    <name>TDDUIForm</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>TFrm_Hints</name>
    <message>
        <source>按颜色找壁纸</source>
        <translation>Find by colour</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TFrm_InfoHint</name>
    <message>
        <source>相关链接</source>
        <translation>Related links</translation>
    </message>
</context>
<context>
    <name>TFrm_ZIR_Colors</name>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
</context>
<context>
    <name>TFrm_ZIR_List</name>
    <message>
        <source>所有支持的图片文件 (*.png *.jpg *.jpe *.jpeg *.jfif *.bmp *.dib *.gif);;PNG (*.png);;JPG (*.jpg *.jpe *.jpeg *.jfif);;BMP (*.bmp *.dib);;GIF (*.gif)</source>
        <translation>All supported pictures (*.png *.jpg *.jpe *.jpeg *.jfif *.bmp *.dib *.gif);;PNG (*.png);;JPG (*.jpg *.jpe *.jpeg *.jfif);;BMP (*.bmp *.dib);;GIF (*.gif)</translation>
    </message>
    <message>
        <source>壁纸库</source>
        <translation>Gallery</translation>
    </message>
    <message>
        <source>我的壁纸</source>
        <translation>Mine</translation>
    </message>
    <message>
        <source>合作频道</source>
        <translation>Partners</translation>
    </message>
    <message>
        <source>推荐</source>
        <translation>Featured</translation>
    </message>
    <message>
        <source>找壁纸</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>本地壁纸</source>
        <translation>My picture</translation>
    </message>
    <message>
        <source>自动更换壁纸</source>
        <translation>Change automatically</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>收藏</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>足迹</source>
        <translation>History</translation>
    </message>
    <message>
        <source>头像</source>
        <translation>Avatars</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>以下内容由 %1 提供，不代表 %2 观点</source>
        <translation>The following is provided by %1 and does not represent the views of %2</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
</context>
<context>
    <name>TListStart</name>
    <message>
        <source>全部(%1)</source>
        <translation>All (%1)</translation>
    </message>
    <message>
        <source>收藏(%1)</source>
        <translation>Favourites (%1)</translation>
    </message>
    <message>
        <source>足迹(%1)</source>
        <translation>History (%1)</translation>
    </message>
    <message>
        <source>头像(%1)</source>
        <translation>Avatars (%1)</translation>
    </message>
</context>
<context>
    <name>TSaveWP</name>
    <message>
        <source>壁纸保存失败！</source>
        <translation>The wallpaper could not be saved!</translation>
    </message>
</context>
<context>
    <name>TSettingsWindow</name>
    <message>
        <source>停止自动更换</source>
        <translation>Stop changing</translation>
    </message>
    <message>
        <source>每三分钟</source>
        <translation>Every 3 minutes</translation>
    </message>
    <message>
        <source>每五分钟</source>
        <translation>Every 5 minutes</translation>
    </message>
    <message>
        <source>每十分钟</source>
        <translation>Every 10 minutes</translation>
    </message>
    <message>
        <source>每二十分钟</source>
        <translation>Every 20 minutes</translation>
    </message>
    <message>
        <source>每三十分钟</source>
        <translation>Every 30 minutes</translation>
    </message>
    <message>
        <source>每一小时</source>
        <translation>Every hour</translation>
    </message>
    <message>
        <source>每两小时</source>
        <translation>Every 2 hours</translation>
    </message>
    <message>
        <source>每天</source>
        <translation>Every day</translation>
    </message>
</context>
<context>
    <name>TViewerPage</name>
    <message>
        <source>壁纸 </source>
        <translation>Wallpaper </translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>设为壁纸</source>
        <translation>Set wallpaper</translation>
    </message>
    <message>
        <source>收藏壁纸</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>保存壁纸</source>
        <translation>Save wallpaper</translation>
    </message>
    <message>
        <source>壁纸的故事</source>
        <translation>About this wallpaper</translation>
    </message>
    <message>
        <source>上一张</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一张</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>壁纸列表</source>
        <translation>Wallpaper list</translation>
    </message>
    <message>
        <source>取消收藏</source>
        <translation>Remove from favourites</translation>
    </message>
</context>
<context>
    <name>TWPPrevListBox</name>
    <message>
        <source>取消收藏</source>
        <translation>Remove from favourites</translation>
    </message>
    <message>
        <source>收藏壁纸</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>定位</source>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>下载并定位</source>
        <translation>Download and show in folder</translation>
    </message>
    <message>
        <source>壁纸 </source>
        <translation>Wallpaper </translation>
    </message>
    <message>
        <source>壁纸列表</source>
        <translation>Wallpaper list</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>设置壁纸</source>
        <translation>Set wallpaper</translation>
    </message>
    <message>
        <source>添加收藏</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>点击进入专辑</source>
        <translation>Click to open the album</translation>
    </message>
    <message>
        <source>点击浏览大图</source>
        <translation>Click to view it large</translation>
    </message>
</context>
<context>
    <name>zarvelo::LinkCall</name>
    <message>
        <source>这个链接无法打开。Zarvelo 链接只能打开壁纸库中的壁纸。</source>
        <translation>This link cannot be opened. Zarvelo links can only open wallpapers of the gallery.</translation>
    </message>
</context>
<context>
    <name>zarvelo::TAutoChangeControls</name>
    <message>
        <source>改用当前列表</source>
        <translation>Use this list</translation>
    </message>
    <message>
        <source>自动更换壁纸改为从当前显示的列表中选取</source>
        <translation>Change automatically from the list shown now</translation>
    </message>
    <message>
        <source>未选择列表</source>
        <translation>no list chosen</translation>
    </message>
    <message>
        <source>自动更换仍在进行，会换掉这张壁纸；取消勾选可暂停</source>
        <translation>The automatic change goes on and will replace this wallpaper; untick it to pause</translation>
    </message>
</context>
<context>
    <name>zarvelo::TFrm_LinkConfirm</name>
    <message>
        <source>壁纸 %1</source>
        <translation>Wallpaper %1</translation>
    </message>
    <message>
        <source>Zarvelo - 设置桌面壁纸</source>
        <translation>Zarvelo - Set desktop wallpaper</translation>
    </message>
    <message>
        <source>一个链接请求把下面这张壁纸设为桌面壁纸。要设置吗？</source>
        <translation>A link asks to make the wallpaper below your desktop wallpaper. Set it?</translation>
    </message>
    <message>
        <source>正在读取…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>壁纸缩略图</source>
        <translation>Wallpaper thumbnail</translation>
    </message>
    <message>
        <source>编号 %1</source>
        <translation>No. %1</translation>
    </message>
    <message>
        <source>正在向壁纸服务器读取这张壁纸…</source>
        <translation>Asking the wallpaper server for this wallpaper…</translation>
    </message>
    <message>
        <source>设为壁纸(&amp;S)</source>
        <translation>&amp;Set wallpaper</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>没有图片</source>
        <translation>No picture</translation>
    </message>
    <message>
        <source>找不到编号为 %1 的壁纸：壁纸库中没有它，或者暂时无法连接壁纸服务器。桌面壁纸没有改变。</source>
        <translation>Wallpaper No. %1 was not found: the gallery does not have it, or the wallpaper server cannot be reached right now. The desktop wallpaper was not changed.</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>%1 × %2 像素</source>
        <translation>%1 × %2 pixels</translation>
    </message>
    <message>
        <source>壁纸缩略图：%1</source>
        <translation>Wallpaper thumbnail: %1</translation>
    </message>
    <message>
        <source>按“设为壁纸”后，Zarvelo 会把它设为桌面壁纸。</source>
        <translation>Press “Set wallpaper” and Zarvelo makes it your desktop wallpaper.</translation>
    </message>
    <message>
        <source>缩略图无法显示</source>
        <translation>The thumbnail cannot be shown</translation>
    </message>
    <message>
        <source>正在交给 Zarvelo 后台服务…</source>
        <translation>Handing it to the Zarvelo background service…</translation>
    </message>
    <message>
        <source>无法启动 Zarvelo 后台服务，桌面壁纸没有改变。请稍后再试。</source>
        <translation>The Zarvelo background service could not be started; the desktop wallpaper was not changed. Please try again later.</translation>
    </message>
</context>
<context>
    <name>zarvelo::TFrm_ZIR_List</name>
    <message>
        <source>选择一张图片作为壁纸</source>
        <translation>Choose a picture as wallpaper</translation>
    </message>
    <message>
        <source>壁纸已保存到 %1</source>
        <translation>Wallpaper saved to %1</translation>
    </message>
    <message>
        <source>壁纸保存失败：无法从服务器下载这张壁纸，请检查网络连接后重试。</source>
        <translation>Saving failed: the wallpaper could not be downloaded from the server. Check the network connection and try again.</translation>
    </message>
    <message>
        <source>壁纸保存失败：无法写入文件夹 %1，请检查磁盘空间和文件夹权限。</source>
        <translation>Saving failed: the folder %1 cannot be written. Check the free disk space and the folder’s permissions.</translation>
    </message>
    <message>
        <source>无法打开文件管理器。文件在 %1</source>
        <translation>The file manager could not be opened. The file is at %1</translation>
    </message>
    <message>
        <source>壁纸设置成功</source>
        <translation>Wallpaper set</translation>
    </message>
    <message>
        <source>桌面上已经是这张壁纸</source>
        <translation>The desktop already shows this wallpaper</translation>
    </message>
    <message>
        <source>壁纸设置失败：无法从服务器下载这张壁纸，请检查网络连接后重试。</source>
        <translation>Setting the wallpaper failed: it could not be downloaded from the server. Check the network connection and try again.</translation>
    </message>
    <message>
        <source>壁纸设置失败：桌面没有接受这张图片，当前的桌面环境可能不支持更换壁纸。</source>
        <translation>Setting the wallpaper failed: the desktop did not take the picture. This desktop may not support changing the wallpaper.</translation>
    </message>
    <message>
        <source>本地图片已设为壁纸</source>
        <translation>Your picture is now the wallpaper</translation>
    </message>
    <message>
        <source>收藏失败：无法写入收藏记录，请检查磁盘空间和文件夹权限。</source>
        <translation>The favourite could not be kept: the favourites file cannot be written. Check the free disk space and the folder’s permissions.</translation>
    </message>
    <message>
        <source>已收藏这张壁纸</source>
        <translation>Added to favourites</translation>
    </message>
    <message>
        <source>已取消收藏</source>
        <translation>Removed from favourites</translation>
    </message>
    <message>
        <source>壁纸下载失败：无法从服务器下载这张壁纸，请检查网络连接后重试。</source>
        <translation>Download failed: the wallpaper could not be downloaded from the server. Check the network connection and try again.</translation>
    </message>
    <message>
        <source>壁纸下载完成</source>
        <translation>Wallpaper downloaded</translation>
    </message>
    <message>
        <source>无法打开网页：浏览器没有启动，请检查系统的默认浏览器设置。</source>
        <translation>The web page could not be opened: the browser did not start. Check the system’s default browser setting.</translation>
    </message>
</context>
<context>
    <name>zarvelo::TServiceNotices</name>
    <message>
        <source>自动更换壁纸已暂停</source>
        <translation>Automatic wallpaper change paused</translation>
    </message>
    <message>
        <source>无法连接壁纸服务器。服务器恢复后会自动继续更换。</source>
        <translation>The wallpaper server cannot be reached. Changes go on by themselves when it is back.</translation>
    </message>
    <message>
        <source>自动更换壁纸已恢复</source>
        <translation>Automatic wallpaper change resumed</translation>
    </message>
    <message>
        <source>壁纸服务器已恢复连接，自动更换继续进行。</source>
        <translation>The wallpaper server is back; the automatic change goes on.</translation>
    </message>
    <message>
        <source>所选的壁纸列表是空的，或者无法读取。</source>
        <translation>The chosen wallpaper list is empty or cannot be read.</translation>
    </message>
    <message>
        <source>列表中的壁纸图片无法下载。</source>
        <translation>The pictures of the list cannot be downloaded.</translation>
    </message>
    <message>
        <source>桌面没有接受新的壁纸。</source>
        <translation>The desktop did not take the new wallpaper.</translation>
    </message>
    <message>
        <source>无法连接壁纸服务器。</source>
        <translation>The wallpaper server cannot be reached.</translation>
    </message>
    <message>
        <source>自动更换壁纸失败</source>
        <translation>Automatic wallpaper change failed</translation>
    </message>
    <message>
        <source>已连续 %1 次未能更换壁纸：%2</source>
        <translation>The wallpaper could not be changed %1 times in a row: %2</translation>
    </message>
    <message>
        <source>壁纸 %1</source>
        <translation>Wallpaper %1</translation>
    </message>
    <message>
        <source>已按网页的请求更换壁纸</source>
        <translation>Wallpaper changed as a web page asked</translation>
    </message>
    <message>
        <source>网页请求的壁纸未能设置</source>
        <translation>The wallpaper a web page asked for could not be set</translation>
    </message>
    <message>
        <source>%1：无法取得这张壁纸，或者桌面没有接受它。</source>
        <translation>%1: the wallpaper could not be obtained, or the desktop did not take it.</translation>
    </message>
</context>
<context>
    <name>zarvelo::TSettingsWindow</name>
    <message>
        <source>Zarvelo 设置</source>
        <translation>Zarvelo Settings</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>自动换壁纸</source>
        <translation>Auto change</translation>
    </message>
    <message>
        <source>更换间隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>更换间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>壁纸来源：</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>壁纸来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>登录时启动 Zarvelo 服务</source>
        <translation>Start the Zarvelo service at log-in</translation>
    </message>
    <message>
        <source>在通知区域显示图标</source>
        <translation>Show an icon in the status area</translation>
    </message>
    <message>
        <source>每个屏幕各换一张壁纸</source>
        <translation>Give each screen a wallpaper of its own</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>未选择</source>
        <translation>none chosen</translation>
    </message>
</context>
<context>
    <name>zarvelo::TStatusIcon</name>
    <message>
        <source>Zarvelo 壁纸服务</source>
        <translation>Zarvelo wallpaper service</translation>
    </message>
    <message>
        <source>下一张</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>打开壁纸库</source>
        <translation>Open the gallery</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>暂停自动更换</source>
        <translation>Pause automatic change</translation>
    </message>
    <message>
        <source>继续自动更换</source>
        <translation>Resume automatic change</translation>
    </message>
    <message>
        <source>Zarvelo 壁纸</source>
        <translation>Zarvelo wallpapers</translation>
    </message>
    <message>
        <source>自动更换：%1</source>
        <translation>Changing automatically: %1</translation>
    </message>
    <message>
        <source>自动更换已暂停</source>
        <translation>Automatic change paused</translation>
    </message>
    <message>
        <source>当前壁纸：%1</source>
        <translation>Current wallpaper: %1</translation>
    </message>
</context>
<context>
    <name>zarvelo::TUnreachableState</name>
    <message>
        <source>无法连接到壁纸服务器</source>
        <translation>Cannot reach the wallpaper server</translation>
    </message>
    <message>
        <source>立即重试</source>
        <translation>Retry now</translation>
    </message>
    <message>
        <source>请检查网络连接。%1 秒后自动重试。</source>
        <translation>Check the network connection. Retrying in %1 s.</translation>
    </message>
    <message>
        <source>正在重试…</source>
        <translation>Retrying…</translation>
    </message>
</context>
<context>
    <name>zarvelo::TViewerPage</name>
    <message>
        <source>专辑「%1」</source>
        <translation>Album “%1”</translation>
    </message>
</context>
</TS>
